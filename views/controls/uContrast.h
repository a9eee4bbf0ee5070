#pragma once
// How readable one colour is on another: the relative luminance of sRGB colours and the contrast
// ratio between two of them (1:1 for equal colours up to 21:1 for black on white). Text needs at
// least 4.5:1 against what is behind it, a graphic the user must find (a line to drag) 3:1.

#include <QColor>

namespace brevak {

inline constexpr double MinimumTextContrast = 4.5;
inline constexpr double MinimumGraphicContrast = 3.0;

double RelativeLuminance(const QColor& colour);
double ContrastRatio(const QColor& a, const QColor& b);
// Black or white, whichever reads better on `background` (always at least 4.5:1).
QColor ReadableTextOn(const QColor& background);

}  // namespace brevak
