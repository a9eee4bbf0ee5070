// The shifter's calibration grid: the draggable boundary lines, the gear numbers laid out in their
// zones, the stick's marker (or its trail), and the calibration run from "Calibrate" to "Finish".

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "app/fMain.h"
#include "app/uDialogs.h"
#include "app/controls/TGridLine.h"
#include "app/controls/TGridPanel.h"
#include "shifter/uShifterGrid.h"
#include "app/uShifterTab.h"
#include "ui_fMain.h"

namespace brevak {

namespace {

// The button's caption doubles as the calibration state: btnShifterCalibrateClick and
// CancelShifterCalibration compare its text with these two strings to decide which step runs.
const QString CalibrateCaption = QStringLiteral("Calibrate");
const QString FinishCaption = QStringLiteral("Finish");
const QString CalibrationInstruction = QStringLiteral(
    "Please follow the below instruction to calibrate your shifter.\r\n"
    "Step 1: Click on Calibrate button (it will turn into Finish)\r\n"
    "Step 2: Switch your shifter to the top-most, left-most, bottom-most, right-most positions (do it several "
    "times to ensure min and max positions can be found)\r\n"
    "Step 3: Click Finish when you're done\r\n"
    "Step 4: Click Save to persist calibrated information to ROM");

// Returns the five line positions in the order x1, x2, x3, y1, y2, read fresh from the widgets on
// each call.
grid::TLines LinesOf(const Ui::TabShifter& ui) {
  return {ui.x1->position(), ui.x2->position(), ui.x3->position(), ui.y1->position(), ui.y2->position()};
}

// Any line that is not x1, x2, x3 or y1 maps to Y2, so a line pointer this tab doesn't own is
// taken as Y2.
grid::TLine LineOf(const Ui::TabShifter& ui, const TGridLine* line) {
  if (line == ui.x1) return grid::TLine::X1;
  if (line == ui.x2) return grid::TLine::X2;
  if (line == ui.x3) return grid::TLine::X3;
  if (line == ui.y1) return grid::TLine::Y1;
  return grid::TLine::Y2;
}

// A hidden line shows "-" instead of a position it no longer stands for; only the x lines are ever
// hidden, for a sequential shifter.
QString LineValue(const TGridLine* line) {
  return line->isHidden() ? QStringLiteral("-") : QString::number(line->position());
}

}  // namespace

// The controls a calibration holds still: changing them half-way would save or reset half a
// calibration.
std::array<QWidget*, 5> TMainForm::CalibrationLockedControls() const {
  return {uiShifter->btnShifterSave, uiShifter->comboDebugStat, uiShifter->btnFactoryReset,
          uiShifter->comboInversionMode, uiShifter->ShifterType};
}

void TMainForm::ShifterPosTimer() {
  // Returns early while the form closes, sleeps or shows another page, so the grid costs nothing
  // off-screen.
  if (FClosing || Sleeping() || ui->PageControl->currentWidget() != ui->TabShifter) return;
  const bool sequential = uiShifter->ShifterType->currentIndex() == int(grid::TShifterType::Sequential);
  // A sequential shifter has no column boundaries, so the three x lines hide and their readouts
  // below show "-".
  for (TGridLine* line : {uiShifter->x1, uiShifter->x2, uiShifter->x3}) line->setHidden(sequential);

  // Both markers and the trail use the same top-left, derived from the stick's grid position.
  const grid::TPoint marker = grid::MarkerTopLeft({FShifterCurPosOnGrid.x(), FShifterCurPosOnGrid.y()});
  const QPoint topLeft(marker.x, marker.y);
  const bool connected = FCurrentShifter != nullptr;
  // Trail mode hides both markers and paints onto the grid instead, in the connected or offline
  // colour.
  if (uiShifter->chkTrails->isChecked()) {
    uiShifter->ShifterOnline->hide();
    uiShifter->ShifterOffline->hide();
    uiShifter->ShifterGrid->paintTrail(topLeft, connected ? FLightConnected : FLightOffline);
  } else if (connected) {
    if (uiShifter->comboDebugStat->currentIndex() == PositionReportItem) {
      uiShifter->ShifterOnline->show();
      // While the marker shows where the stick is, the grid's numbers stay unlit.
      const auto labels = GearLabels(*uiShifter);
      for (size_t n = 0; n < 8; ++n) SetGearLabel(labels[n], 0);
    } else {
      uiShifter->ShifterOnline->hide();
    }
    uiShifter->ShifterOffline->hide();
    // The online marker moves even while hidden, so it is already in place when the position
    // report is chosen.
    uiShifter->ShifterOnline->move(topLeft);
  } else {
    uiShifter->ShifterOnline->hide();
    uiShifter->ShifterOffline->show();
    uiShifter->ShifterOffline->move(topLeft);
  }

  uiShifter->gridX1->setText(LineValue(uiShifter->x1));
  uiShifter->gridX2->setText(LineValue(uiShifter->x2));
  uiShifter->gridX3->setText(LineValue(uiShifter->x3));
  uiShifter->gridY1->setText(QString::number(uiShifter->y1->position()));
  uiShifter->gridY2->setText(QString::number(uiShifter->y2->position()));

  const int type = uiShifter->ShifterType->currentIndex();
  // Other shifter types leave the gear labels wherever they last were.
  if (type == int(grid::TShifterType::HPattern) || type == int(grid::TShifterType::Sequential)) {
    const auto layout = grid::GearLabelLayout(grid::TShifterType(type), LinesOf(*uiShifter));
    const auto labels = GearLabels(*uiShifter);
    for (size_t n = 0; n < layout.size(); ++n) {
      labels[n]->setHidden(!layout[n].visible);
      labels[n]->move(layout[n].left, layout[n].top);
    }
  }
  // Runs on every visible tick, after the grid is drawn.
  UpdateLEDEffects();
}

void TMainForm::chkTrailsClick() { uiShifter->ShifterGrid->wipeTrail(); }

// --- dragging a boundary line ----------------------------------------------------------------

void TMainForm::GridLineMouseDown(TGridLine* line, const QPoint& screenPos) {
  // Remembers the screen point and the line's position at the press; each move is measured from
  // both.
  FDragging = true;
  FMouseDownLocation = screenPos;
  FLineStartingLocation = line->pos();
}

void TMainForm::GridLineMouseMove(TGridLine* line, const QPoint& screenPos) {
  if (!FDragging) return;
  // Screen coordinates: the line moves under the mouse, so its own coordinates would drift.
  const QPoint wanted = screenPos - FMouseDownLocation + FLineStartingLocation;
  const bool vertical = line->orientation() == Qt::Vertical;
  // The wanted coordinate is taken along the line's own axis, x for a vertical line. For example,
  // a press at screen (500, 300) on a vertical line at (120, 10), then a move to (530, 300), gives
  // wanted (150, 10), so DragTo gets 150 along with all five current positions.
  line->setPosition(grid::DragTo(LineOf(*uiShifter, line), vertical ? wanted.x() : wanted.y(), LinesOf(*uiShifter)));
}

// After release, moves are ignored until the next press.
void TMainForm::GridLineMouseUp() { FDragging = false; }

// --- calibration -----------------------------------------------------------------------------

void TMainForm::btnShifterCalibrateClick() {
  // The caption decides the step: "Calibrate" starts a calibration, anything else finishes it.
  if (uiShifter->btnShifterCalibrate->text() == CalibrateCaption) {
    FCalibrating = true;
    uiShifter->btnShifterCalibrate->setText(FinishCaption);
    ShowMessage(nullptr, TMessageKind::Information, QStringLiteral("Calibration Instruction"), CalibrationInstruction);
    // The shifter may have gone while the instructions were open; that ended the calibration.
    if (!FCalibrating) return;
    // Controls are locked only after the instruction dialog, and only if the calibration is still
    // running.
    for (QWidget* control : CalibrationLockedControls()) control->setEnabled(false);
    {
      // The blocker keeps the combo's change handler from running while the position report is
      // selected for the calibration.
      const QSignalBlocker quiet(uiShifter->comboDebugStat);
      uiShifter->comboDebugStat->setCurrentIndex(PositionReportItem);
    }
    Send(FCurrentShifter, MakePacket(0, TOperation::Calibrate), QStringLiteral("ShifterCalibrate"));
    // Asks for the stick's position right after the calibrate command, so the marker follows the
    // stick during the run.
    RequestShifterPos();
    return;
  }
  // Finishing undoes the start in reverse: clears the state, restores the caption, unlocks the
  // controls, then tells the shifter it is done.
  FCalibrating = false;
  uiShifter->btnShifterCalibrate->setText(CalibrateCaption);
  for (QWidget* control : CalibrationLockedControls()) control->setEnabled(true);
  Send(FCurrentShifter, MakePacket(0, TOperation::CalibrationDone), QStringLiteral("ShifterDoneCalibrate"));
  btnShifterRefreshClick();
  SendAck(FCurrentShifter, ShifterRequestId);  // the report selection is back at "Select Report"
}

void TMainForm::CancelShifterCalibration() {
  // Does nothing unless a calibration is running, that is, unless the button reads "Finish".
  if (uiShifter->btnShifterCalibrate->text() != FinishCaption) return;
  SetSysLog(QStringLiteral("Shifter calibration canceled."));
  // The handler itself, not a click: the Finish rule may have disabled the button.
  btnShifterCalibrateClick();
}

}  // namespace brevak
