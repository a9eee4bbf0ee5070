#pragma once
// The two looks of the program: Fusion with a full dark or a full light palette.

#include <QPalette>
#include <QString>
#include <QStringList>

namespace brevak {

enum class TTheme { Dark = 0, Light = 1 };

QPalette ThemePalette(TTheme theme);
// Sets the style and palette of the whole application.
void ApplySkin(TTheme theme);

// The info panel's background picture of a theme, relative: "themes/bg_dark.png" or
// "themes/bg_light.png".
QString ThemeBackgroundFile(TTheme theme);

// Where the theme pictures are looked for, in this order: the working folder, the program's own
// folder, and the installed data folder (share/brevak-config beside the program's bin folder).
QStringList ThemePictureFolders();
// The first of `folders` that holds `relativeFile`, as a full path; empty when none does.
QString LocateThemePicture(const QString& relativeFile, const QStringList& folders);

}  // namespace brevak
