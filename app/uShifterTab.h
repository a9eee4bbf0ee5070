#pragma once
// The Shifter tab's controls in the orders the shifter's records use, and the look of a lit gear
// number; shared by the window's shifter handlers.

#include <array>

#include <QCheckBox>
#include <QLabel>

#include "ui_TabShifter.h"

namespace brevak {

// The items of the report selection: no live report, or the stick's position.
inline constexpr int NoReportItem = 0;
inline constexpr int PositionReportItem = 1;

// The LED effect check boxes; box k is bit 31 - k of the effect mask.
inline std::array<QCheckBox*, 10> LedEffectBoxes(const Ui::TabShifter& ui) {
  return {ui.chkHalloweenEyesEffect, ui.chkFadeEffect,         ui.chkColorWipeEffect, ui.chkRainbowEffect,
          ui.chkRainbowCycleEffect,  ui.chkTheaterChaseEffect, ui.chkAnimatedRW,      ui.chkAnimatedRing,
          ui.chkFadeWhite,           ui.chkStrobe};
}

// The gear numbers 1..11: 1..8 on the grid, 9..11 on the circles below it.
inline std::array<QLabel*, 11> GearLabels(const Ui::TabShifter& ui) {
  return {ui.lblGear1, ui.lblGear2, ui.lblGear3, ui.lblGear4,  ui.lblGear5, ui.lblGear6,
          ui.lblGear7, ui.lblGear8, ui.lblGear9, ui.lblGear10, ui.lblGear11};
}

// Lights a gear number green (Active = 1) or gives it back to the theme's text colour.
void SetGearLabel(QLabel* label, uint8_t Active);
bool IsGearLabelLit(const QLabel* label);

}  // namespace brevak
