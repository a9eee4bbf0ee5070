#pragma once
// The Shifter tab: the shifter's options and LED effects, its firmware and live figures, the gears
// it reports, Save, Refresh and Factory Reset, and the calibration grid with its draggable boundary
// lines, the stick's marker (or its trail) and the calibration run from "Calibrate" to "Finish".
// What the shifter reports is in the shifter link; while the tab is hidden its labels are left
// alone and catch up when it shows.

#include <array>
#include <cstdint>
#include <memory>

#include <QColor>
#include <QPixmap>
#include <QPoint>

#include "views/TTabView.h"
#include "views/uViewContext.h"

namespace Ui {
class TabShifter;
}

namespace brevak {

class TGridLine;
class TShifterLink;
struct TShifterConfig;

class TShifterView : public TTabView {
  Q_OBJECT
 public:
  TShifterView(QWidget* page, TViewContext context);
  ~TShifterView() override;

  // The tab came to the front: what the shifter reported meanwhile is shown, and unless a
  // calibration runs, the shifter is read again.
  void Shown() override;
  // The window came back with the tab in front: what the shifter reported meanwhile is shown.
  void WindowShown() override;

  // --- the buttons and the report selection
  void btnShifterRefreshClick();
  void btnShifterSaveClick();
  void btnFactoryResetClick();
  void comboDebugStatChange();  // the user picked a report; setting the item from code doesn't call it
  void btnShifterCalibrateClick();
  void chkTrailsClick();
  // The shifter went during a calibration: logs it and ends the calibration as Finish does.
  void CancelShifterCalibration();

  // --- the calibration grid
  // One tick of the position display while the tab shows: the lines, the marker or its trail,
  // the lines' values, the gear numbers' places and the LED effect mask.
  void ShifterPosTimer();
  // A press on a boundary line starts dragging it; `screenPos` is the mouse in screen coordinates.
  void GridLineMouseDown(TGridLine* line, const QPoint& screenPos);
  void GridLineMouseMove(TGridLine* line, const QPoint& screenPos);
  void GridLineMouseUp();
  // An arrow key on a focused line moves it `delta` pixels, within the bounds a drag keeps.
  void GridLineStep(TGridLine* line, int delta);

  // Rebuilds the LED effect mask from the check boxes and tells it (ledEffectsShown).
  void UpdateLEDEffects();
  // The connection monitor's verdict: without a shifter a calibration ends, and the controls that
  // talk to the shifter are usable only with one (a calibration keeps its own hold on them).
  void ConnectionChecked(bool present);
  // The layout timer's share: the gear numbers centred on their circles, the lines' boxes 20
  // pixels thick.
  void KeepLayout();
  void ShowNextTip();  // the tips timer's

 signals:
  void ledEffectsShown(quint32 mask);

 protected:
  void Setup() override;

 private:
  // What the link reports, each shown on its own.
  enum TPart : unsigned { Firmware = 1, Configuration = 2, Position = 4, Gears = 8 };
  // Shows `part` now while the tab shows; otherwise it waits for the tab.
  void Follow(TPart part);
  void ShowParts(unsigned parts);
  bool Showing() const;
  void ShowConfiguration();
  void ShowPosition();
  void ShowGears();
  // The LED effect mask: the check boxes' ten bits, the others as the shifter last reported them.
  uint32_t LedEffects() const;
  TShifterConfig ConfigFromControls() const;
  // Lights gear number gearIndex + 1 or puts it out, in the colours of what lies behind it.
  void LightGear(size_t gearIndex, bool lit);
  std::array<QWidget*, 5> CalibrationLockedControls() const;  // disabled while the shifter calibrates

  TViewContext FContext;
  TShifterLink& FLink;
  std::unique_ptr<Ui::TabShifter> ui;
  unsigned FStale = 0;  // the parts reported while the tab was hidden or not built
  // The marker's pictures: "logo" (connected) and "offline".
  QPixmap FLightConnected, FLightOffline;
  QColor FCircleText;  // the numbers' colour on the red circles
  std::array<bool, 11> FGearLit{};
  bool FDragging = false;
  QPoint FMouseDownLocation;
  QPoint FLineStartingLocation;
};

}  // namespace brevak
