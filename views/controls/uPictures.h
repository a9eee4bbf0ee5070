#pragma once
// Pictures the first frame shows, decoded on another core while the window is being built. A
// picture asked for before its decoding is done waits for it; one never preloaded is decoded when
// it is asked for. Safe to call from any thread.

#include <QImage>
#include <QString>

namespace brevak::Pictures {

// Pictures compiled into the program that more than one place shows.
inline const QString LightConnected = QStringLiteral(":/images/logo.png");
inline const QString LightOffline = QStringLiteral(":/images/offline.png");
inline const QString DarkWheel = QStringLiteral(":/images/wheel_dark.png");  // as TabBase.ui names it
inline const QString LightWheel = QStringLiteral(":/images/wheel_white.png");

// Starts decoding `fileName` (a file or a ":/" resource) on a thread of its own; a picture already
// being decoded is not started again.
void Preload(const QString& fileName);

// The picture, a null image when the file can't be read. A preloaded picture is handed out once:
// asked for again, it is decoded again.
QImage Load(const QString& fileName);

}  // namespace brevak::Pictures
