#pragma once
// The program's pictures, drawn in code so they can be redrawn at will and carry no outside art.

#include <QColor>
#include <QImage>
#include <QSize>

namespace brevak::artwork {

// The info panel of the Base tab; the theme backgrounds are drawn at exactly this size.
inline constexpr QSize kInfoPanelSize{440, 36};
inline constexpr QSize kWheelSize{200, 200};
inline constexpr QColor kWheelDarkBackground{0x3A, 0x3A, 0x3A};
inline constexpr QColor kWheelWhiteBackground{0xEB, 0xEB, 0xEB};

// The steering wheel, fully opaque on a uniform background (200 × 200 for the animation).
QImage wheel(QSize size, QColor background);
// The same wheel on a transparent background, for the program's icon.
QImage wheelIcon(int size);
// 16 × 16 status lights: device connected, device absent.
QImage lightConnected();
QImage lightOffline();
// 36 × 36 red disc behind the shifter's gear numbers 9..11.
QImage circleRed();
// The donation button picture.
QImage donate();
// Backgrounds of the info panel's scrolling text for the dark and the light theme.
QImage infoBackgroundDark();
QImage infoBackgroundLight();

}  // namespace brevak::artwork
