#include "views/TShifterView.h"

#include <cmath>
#include <limits>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalBlocker>

#include "views/controls/TColorSelector.h"
#include "views/controls/TGridLine.h"
#include "views/controls/TGridPanel.h"
#include "views/controls/uContrast.h"
#include "views/uDialogs.h"
#include "links/TShifterLink.h"
#include "shifter/uShifterGrid.h"
#include "ui_TabShifter.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {

// The items of the report selection: no live report, or the stick's position.
constexpr int NoReportItem = 0;
constexpr int PositionReportItem = 1;
constexpr int GearModeBit = 10;  // set: H-pattern; also gear 11
constexpr uint32_t LedEffectBoxBits = 0xFFC00000;  // bits 22..31: one per check box

const QString CalibrateCaption = QStringLiteral("Calibrate");
const QString FinishCaption = QStringLiteral("Finish");
const QString CalibrationInstruction = QStringLiteral(
    "Please follow the below instruction to calibrate your shifter.\r\n"
    "Step 1: Click on Calibrate button (it will turn into Finish)\r\n"
    "Step 2: Switch your shifter to the top-most, left-most, bottom-most, right-most positions (do it several "
    "times to ensure min and max positions can be found)\r\n"
    "Step 3: Click Finish when you're done\r\n"
    "Step 4: Click Save to persist calibrated information to ROM");

const QStringList ShifterTips = {
    QStringLiteral("Those grid lines are draggable. Make use of  the feature."),
    QStringLiteral("You can only display one debug stat at a time."),
    QStringLiteral("Factory reset will clear all saved data from the ROM."),
    QStringLiteral("After you disable LED, re-plug your device."),
};

// The LED effect check boxes; box k is bit 31 - k of the effect mask.
std::array<QCheckBox*, 10> LedEffectBoxes(const Ui::TabShifter& ui) {
  return {ui.chkHalloweenEyesEffect, ui.chkFadeEffect,         ui.chkColorWipeEffect, ui.chkRainbowEffect,
          ui.chkRainbowCycleEffect,  ui.chkTheaterChaseEffect, ui.chkAnimatedRW,      ui.chkAnimatedRing,
          ui.chkFadeWhite,           ui.chkStrobe};
}

// The gear numbers 1..11: 1..8 on the grid, 9..11 on the circles below it.
std::array<QLabel*, 11> GearLabels(const Ui::TabShifter& ui) {
  return {ui.lblGear1, ui.lblGear2, ui.lblGear3, ui.lblGear4,  ui.lblGear5, ui.lblGear6,
          ui.lblGear7, ui.lblGear8, ui.lblGear9, ui.lblGear10, ui.lblGear11};
}

// The engaged gear is a boxed white number on a dark green fill, readable on either theme's grid
// and on the red circles, and told from the others by its box as well as by its colour.
const QColor GearLitFill(0x1B, 0x5E, 0x20);

QString GearName(const QLabel* label) { return QStringLiteral("Gear %1").arg(label->text()); }

// Lights a gear number, or gives it back to its unlit look, `unlitText` on what lies behind it.
// `outlined`: on a red circle the fill is about as dark as the circle, and a white outline sets
// it off; the numbers on the grid fill their narrow boxes, which an outline would cut.
void SetGearLabel(QLabel* label, bool lit, const QColor& unlitText, bool outlined) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, GearLitFill);
  palette.setColor(QPalette::WindowText, lit ? ReadableTextOn(GearLitFill) : unlitText);
  label->setPalette(palette);
  label->setAutoFillBackground(lit);
  label->setFrameStyle(lit && outlined ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
  const QString name = lit ? GearName(label) + QStringLiteral(", engaged") : GearName(label);
  if (label->accessibleName() != name) label->setAccessibleName(name);  // a change is read out
}

grid::TLines LinesOf(const Ui::TabShifter& ui) {
  return {ui.x1->position(), ui.x2->position(), ui.x3->position(), ui.y1->position(), ui.y2->position()};
}

grid::TLine LineOf(const Ui::TabShifter& ui, const TGridLine* line) {
  if (line == ui.x1) return grid::TLine::X1;
  if (line == ui.x2) return grid::TLine::X2;
  if (line == ui.x3) return grid::TLine::X3;
  if (line == ui.y1) return grid::TLine::Y1;
  return grid::TLine::Y2;
}

QString LineValue(const TGridLine* line) {
  return line->isHidden() ? QStringLiteral("-") : QString::number(line->position());
}

grid::TShifterType TypeShown(const Ui::TabShifter& ui) {
  return ui.ShifterType->currentIndex() == int(grid::TShifterType::HPattern) ? grid::TShifterType::HPattern
                                                                             : grid::TShifterType::Sequential;
}

}  // namespace

TShifterView::TShifterView(QWidget* page, TViewContext context)
    : TTabView(page), FContext(std::move(context)), FLink(FContext.shifter) {
  // Connected from the start: what arrives before the controls exist is shown when they do.
  connect(&FLink, &TShifterLink::firmwareArrived, this, [this] { Follow(Firmware); });
  connect(&FLink, &TShifterLink::configurationArrived, this, [this] { Follow(Configuration); });
  connect(&FLink, &TShifterLink::positionArrived, this, [this] { Follow(Position); });
  connect(&FLink, &TShifterLink::gearsArrived, this, [this] { Follow(Gears); });
  connect(&FLink, &TShifterLink::reportSelectionEnded, this, [this] {
    if (!ui) return;
    const QSignalBlocker quiet(ui->comboDebugStat);
    ui->comboDebugStat->setCurrentIndex(NoReportItem);
  });
}

TShifterView::~TShifterView() = default;

void TShifterView::Setup() {
  ui = std::make_unique<Ui::TabShifter>();
  ui->setupUi(Page());
  FLightConnected = QPixmap(QStringLiteral(":/images/logo.png"));
  FLightOffline = QPixmap(QStringLiteral(":/images/offline.png"));

  connect(ui->btnFactoryReset, &QPushButton::clicked, this, Guarded(this, &TShifterView::btnFactoryResetClick));
  connect(ui->btnShifterRefresh, &QPushButton::clicked, this, Guarded(this, &TShifterView::btnShifterRefreshClick));
  connect(ui->btnShifterSave, &QPushButton::clicked, this, Guarded(this, &TShifterView::btnShifterSaveClick));
  connect(ui->btnShifterCalibrate, &QPushButton::clicked, this, Guarded(this, &TShifterView::btnShifterCalibrateClick));
  connect(ui->comboDebugStat, &QComboBox::activated, this, Guarded(this, &TShifterView::comboDebugStatChange));
  connect(ui->chkTrails, &QCheckBox::clicked, this, Guarded(this, &TShifterView::chkTrailsClick));
  for (TGridLine* line : {ui->x1, ui->x2, ui->x3, ui->y1, ui->y2}) {
    connect(line, &TGridLine::mouseDown, this, [this, line](QMouseEvent* event) {
      RunGuarded([&] { GridLineMouseDown(line, event->globalPosition().toPoint()); });
    });
    connect(line, &TGridLine::mouseMove, this, [this, line](QMouseEvent* event) {
      RunGuarded([&] { GridLineMouseMove(line, event->globalPosition().toPoint()); });
    });
    connect(line, &TGridLine::mouseUp, this, Guarded(this, &TShifterView::GridLineMouseUp));
    connect(line, &TGridLine::stepRequested, this, [this, line](int delta) { RunGuarded([&] { GridLineStep(line, delta); }); });
    // As far as a drag may take it.
    line->setBounds([this, line] {
      const grid::TLines lines = LinesOf(*ui);
      return std::pair{grid::DragTo(LineOf(*ui, line), std::numeric_limits<int>::min(), lines),
                       grid::DragTo(LineOf(*ui, line), std::numeric_limits<int>::max(), lines)};
    });
  }
  // The numbers under the grid sit on red circles, whatever the theme.
  const QImage circle = ui->bg9->pixmap().toImage();
  FCircleText = ReadableTextOn(circle.pixelColor(circle.width() / 2, circle.height() / 2));
  // The theme colours the grid; the numbers on it follow.
  connect(ui->ShifterGrid, &TGridPanel::surfaceChanged, this, [this] {
    for (size_t n = 0; n < FGearLit.size(); ++n) LightGear(n, FGearLit[n]);
  });
  for (size_t n = 0; n < FGearLit.size(); ++n) LightGear(n, false);
  ShowParts(std::exchange(FStale, 0));
}

void TShifterView::LightGear(size_t gearIndex, bool lit) {
  FGearLit[gearIndex] = lit;
  const bool onCircle = gearIndex >= 8;
  SetGearLabel(GearLabels(*ui)[gearIndex], lit, onCircle ? FCircleText : ui->ShifterGrid->textColor(), onCircle);
}

// --- following the link ----------------------------------------------------------------------

// On the screen: the tab in front of a window that shows.
bool TShifterView::Showing() const { return ui && Page()->isVisible(); }

void TShifterView::Follow(TPart part) {
  if (Showing())
    ShowParts(part);
  else
    FStale |= part;
}

void TShifterView::ShowParts(unsigned parts) {
  if (parts & Firmware) ui->shifterFWVersion->setText(FLink.FirmwareVersion());
  if (parts & Configuration) ShowConfiguration();
  if (parts & Gears) ShowGears();
  if (parts & Position) ShowPosition();
}

void TShifterView::Shown() {
  if (!ui) return;
  WindowShown();
  if (!FLink.Calibrating()) FLink.Refresh();
}

void TShifterView::WindowShown() { ShowParts(std::exchange(FStale, 0)); }

void TShifterView::ShowConfiguration() {
  const TShifterConfig& c = *FLink.Config();
  ui->shifterX1->setText(QString::number(c.lineX1));
  ui->shifterX2->setText(QString::number(c.lineX2));
  ui->shifterX3->setText(QString::number(c.lineX3));
  ui->shifterY1->setText(QString::number(c.lineY1));
  ui->shifterY2->setText(QString::number(c.lineY2));
  // The lines follow the shifter also during a calibration and while hidden.
  ui->x1->setPosition(grid::LineFromUnits(c.lineX1));
  ui->x2->setPosition(grid::LineFromUnits(c.lineX2));
  ui->x3->setPosition(grid::LineFromUnits(c.lineX3));
  ui->y1->setPosition(grid::LineFromUnits(c.lineY1));
  ui->y2->setPosition(grid::LineFromUnits(c.lineY2));
  if (FLink.Calibrating()) return;
  ui->chkEnableLED->setChecked(c.enableLED);
  ui->chkAnalogMode->setChecked(c.analogMode);
  // A mode the box doesn't list leaves it without a selection.
  ui->comboInversionMode->setCurrentIndex(c.inversionMode < ui->comboInversionMode->count() ? c.inversionMode : -1);
  ui->filterFactor->setValue(c.filterFactor);
  const auto effects = LedEffectBoxes(*ui);
  for (size_t k = 0; k < effects.size(); ++k) effects[k]->setChecked(IsBitSetFromTop(c.ledEffects, int(k)));
  ui->fadeColorSelector->setColorRef(c.fadeColor);
}

void TShifterView::ShowPosition() {
  const TShifterPosReport& r = FLink.Position();
  ui->ShifterX->setText(QString::number(r.posX));
  ui->ShifterY->setText(QString::number(r.posY));
  const grid::TPoint onGrid = grid::StickOnGrid(r.posX, r.posY);
  ui->GridX->setText(QString::number(onGrid.x));
  ui->GridY->setText(QString::number(onGrid.y));
  const bool hPattern = TypeShown(*ui) == grid::TShifterType::HPattern;
  ui->ASXmin->setText(hPattern ? QString::number(r.xMin) : QStringLiteral("-"));
  ui->ASXmax->setText(hPattern ? QString::number(r.xMax) : QStringLiteral("-"));
  ui->ASYmin->setText(QString::number(r.yMin));
  ui->ASYmax->setText(QString::number(r.yMax));
  if (FLink.Calibrating()) ui->btnShifterCalibrate->setEnabled(grid::FinishAllowed(r, TypeShown(*ui)));
}

void TShifterView::ShowGears() {
  const uint16_t gears = FLink.Gears();
  for (size_t n = 0; n < FGearLit.size(); ++n) LightGear(n, IsBitSet(gears, int(n)));
  // The shifter's own mode wins over the box.
  ui->ShifterType->setCurrentIndex(
      int(IsBitSet(gears, GearModeBit) ? grid::TShifterType::HPattern : grid::TShifterType::Sequential));
}

// --- options and LED effects -----------------------------------------------------------------

uint32_t TShifterView::LedEffects() const {
  uint32_t mask = FLink.Config() ? FLink.Config()->ledEffects & ~LedEffectBoxBits : 0;
  const auto effects = LedEffectBoxes(*ui);
  for (size_t k = 0; k < effects.size(); ++k)
    if (effects[k]->isChecked()) mask = SetBit(mask, 31 - int(k));
  return mask;
}

void TShifterView::UpdateLEDEffects() { emit ledEffectsShown(LedEffects()); }

TShifterConfig TShifterView::ConfigFromControls() const {
  // What the controls can't show is sent back as the shifter last reported it.
  const TShifterConfig reported = FLink.Config().value_or(TShifterConfig{});
  TShifterConfig c{};
  // A hidden vertical line (sequential shifter) has no boundary to store.
  const auto lineUnits = [](const TGridLine* line) {
    return line->isHidden() ? uint16_t(0) : static_cast<uint16_t>(grid::PixelsToUnits(line->position()));
  };
  c.lineX1 = lineUnits(ui->x1);
  c.lineX2 = lineUnits(ui->x2);
  c.lineX3 = lineUnits(ui->x3);
  c.lineY1 = lineUnits(ui->y1);
  c.lineY2 = lineUnits(ui->y2);
  c.shifterType = static_cast<uint8_t>(ui->ShifterType->currentIndex());
  c.enableLED = ui->chkEnableLED->isChecked();
  c.ledEffects = LedEffects();
  c.analogMode = ui->chkAnalogMode->isChecked();
  // A mode the box doesn't list leaves it without a selection.
  const int inversion = ui->comboInversionMode->currentIndex();
  c.inversionMode = inversion >= 0 ? static_cast<uint8_t>(inversion) : reported.inversionMode;
  c.filterFactor = static_cast<uint8_t>(static_cast<int>(std::trunc(ui->filterFactor->value())));
  // The colour selector holds no top byte: while it shows the reported colour, that goes back whole.
  const uint32_t shownColor = ui->fadeColorSelector->colorRef();
  c.fadeColor = shownColor == (reported.fadeColor & 0x00FFFFFF) ? reported.fadeColor : shownColor;
  return c;
}

// --- the buttons and the report selection ----------------------------------------------------

void TShifterView::btnShifterRefreshClick() {
  if (!FLink.Calibrating()) FLink.Refresh();
}

void TShifterView::btnShifterSaveClick() { FLink.SendConfig(ConfigFromControls()); }

void TShifterView::btnFactoryResetClick() {
  // Only a reset that reached the shifter is reported as done; a failed one keeps the status bar's
  // reason and says plainly that nothing was reset.
  QWidget* window = Page()->window();
  // It can't be undone: the shifter's calibration and gear boundaries are gone with it.
  if (!AskYesNo(window, window->windowTitle(),
                QStringLiteral("Factory Reset clears everything the shifter keeps in its ROM, its calibration and "
                               "gear boundaries among it. Reset the shifter?")))
    return;
  if (FLink.FactoryReset())
    ShowMessage(window, TMessageKind::Information, window->windowTitle(), QStringLiteral("Device has been reset. Please re-plug."));
  else
    ShowMessage(window, TMessageKind::Warning, window->windowTitle(),
                QStringLiteral("The shifter could not be reached: it has not been reset."));
}

void TShifterView::comboDebugStatChange() {
  if (ui->comboDebugStat->currentIndex() == NoReportItem)
    FLink.Acknowledge();
  else if (ui->comboDebugStat->currentIndex() == PositionReportItem)
    FLink.RequestPosition();
}

void TShifterView::chkTrailsClick() { ui->ShifterGrid->wipeTrail(); }

// --- the calibration -------------------------------------------------------------------------

// The controls a calibration holds still: changing them half-way would save or reset half a
// calibration.
std::array<QWidget*, 5> TShifterView::CalibrationLockedControls() const {
  return {ui->btnShifterSave, ui->comboDebugStat, ui->btnFactoryReset, ui->comboInversionMode, ui->ShifterType};
}

void TShifterView::btnShifterCalibrateClick() {
  if (!FLink.Calibrating()) {
    FLink.BeginCalibration();
    ui->btnShifterCalibrate->setText(FinishCaption);
    ShowMessage(nullptr, TMessageKind::Information, QStringLiteral("Calibration Instruction"), CalibrationInstruction);
    // The shifter may have gone while the instructions were open; that ended the calibration.
    if (!FLink.Calibrating()) return;
    for (QWidget* control : CalibrationLockedControls()) control->setEnabled(false);
    {
      const QSignalBlocker quiet(ui->comboDebugStat);
      ui->comboDebugStat->setCurrentIndex(PositionReportItem);
    }
    FLink.StartRecordingRange();
    return;
  }
  ui->btnShifterCalibrate->setText(CalibrateCaption);
  for (QWidget* control : CalibrationLockedControls()) control->setEnabled(true);
  FLink.FinishCalibration();
}

void TShifterView::CancelShifterCalibration() {
  if (!FLink.Calibrating()) return;
  FContext.log(QStringLiteral("Shifter calibration canceled."));
  // The handler itself, not a click: the Finish rule may have disabled the button.
  btnShifterCalibrateClick();
}

void TShifterView::ConnectionChecked(bool present) {
  // A calibration whose shifter is gone ends as if it had been unplugged; one that runs keeps its
  // own hold on the controls and on the Finish button.
  if (!present) CancelShifterCalibration();
  if (!ui || FLink.Calibrating()) return;
  ui->btnShifterCalibrate->setEnabled(present);
  for (QWidget* control : CalibrationLockedControls()) control->setEnabled(present);
}

// --- the calibration grid --------------------------------------------------------------------

void TShifterView::ShifterPosTimer() {
  if (FLink.Asleep() || !Showing()) return;
  const bool sequential = ui->ShifterType->currentIndex() == int(grid::TShifterType::Sequential);
  for (TGridLine* line : {ui->x1, ui->x2, ui->x3}) line->setHidden(sequential);

  const TShifterPosReport& position = FLink.Position();
  const grid::TPoint marker = grid::MarkerTopLeft(grid::StickOnGrid(position.posX, position.posY));
  const QPoint topLeft(marker.x, marker.y);
  const bool connected = FLink.Device() != nullptr;
  if (ui->chkTrails->isChecked()) {
    ui->ShifterOnline->hide();
    ui->ShifterOffline->hide();
    ui->ShifterGrid->paintTrail(topLeft, connected ? FLightConnected : FLightOffline);
  } else if (connected) {
    if (ui->comboDebugStat->currentIndex() == PositionReportItem) {
      ui->ShifterOnline->show();
      // While the marker shows where the stick is, the grid's numbers stay unlit.
      for (size_t n = 0; n < 8; ++n) LightGear(n, false);
    } else {
      ui->ShifterOnline->hide();
    }
    ui->ShifterOffline->hide();
    ui->ShifterOnline->move(topLeft);
  } else {
    ui->ShifterOnline->hide();
    ui->ShifterOffline->show();
    ui->ShifterOffline->move(topLeft);
  }

  ui->gridX1->setText(LineValue(ui->x1));
  ui->gridX2->setText(LineValue(ui->x2));
  ui->gridX3->setText(LineValue(ui->x3));
  ui->gridY1->setText(QString::number(ui->y1->position()));
  ui->gridY2->setText(QString::number(ui->y2->position()));

  const int type = ui->ShifterType->currentIndex();
  if (type == int(grid::TShifterType::HPattern) || type == int(grid::TShifterType::Sequential)) {
    const auto layout = grid::GearLabelLayout(grid::TShifterType(type), LinesOf(*ui));
    const auto labels = GearLabels(*ui);
    for (size_t n = 0; n < layout.size(); ++n) {
      labels[n]->setHidden(!layout[n].visible);
      labels[n]->move(layout[n].left, layout[n].top);
    }
  }
  UpdateLEDEffects();
}

void TShifterView::GridLineMouseDown(TGridLine* line, const QPoint& screenPos) {
  FDragging = true;
  FMouseDownLocation = screenPos;
  FLineStartingLocation = line->pos();
}

void TShifterView::GridLineMouseMove(TGridLine* line, const QPoint& screenPos) {
  if (!FDragging) return;
  // Screen coordinates: the line moves under the mouse, so its own coordinates would drift.
  const QPoint wanted = screenPos - FMouseDownLocation + FLineStartingLocation;
  const bool vertical = line->orientation() == Qt::Vertical;
  line->setPosition(grid::DragTo(LineOf(*ui, line), vertical ? wanted.x() : wanted.y(), LinesOf(*ui)));
}

void TShifterView::GridLineMouseUp() { FDragging = false; }

void TShifterView::GridLineStep(TGridLine* line, int delta) {
  // The same bounds as a drag: a line stays between its neighbours and on the grid.
  line->setPosition(grid::DragTo(LineOf(*ui, line), line->position() + delta, LinesOf(*ui)));
}

// --- the layout and tips timers --------------------------------------------------------------

void TShifterView::KeepLayout() {
  if (!ui) return;
  const std::pair<QLabel*, QWidget*> gearsOnCircles[] = {
      {ui->lblGear9, ui->bg9}, {ui->lblGear10, ui->bg10}, {ui->lblGear11, ui->bg11}};
  for (const auto& [label, circle] : gearsOnCircles)
    label->move(circle->x() + (circle->width() - label->width()) / 2, circle->y() + label->height() / 2);
  for (QWidget* line : {ui->x1, ui->x2, ui->x3}) line->resize(20, line->height());
  for (QWidget* line : {ui->y1, ui->y2}) line->resize(line->width(), 20);
}

void TShifterView::ShowNextTip() {
  if (ui) ui->lblTips->setText(ShifterTips.at(QRandomGenerator::global()->bounded(ShifterTips.size())));
}

}  // namespace brevak
