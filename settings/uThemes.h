#pragma once
// The two looks of the program: Fusion with a full dark or a full light palette.

#include <QPalette>

namespace brevak {

enum class TTheme { Dark = 0, Light = 1 };

QPalette ThemePalette(TTheme theme);
// Sets the style and palette of the whole application.
void ApplySkin(TTheme theme);

}  // namespace brevak
