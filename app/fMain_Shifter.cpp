// The shifter: asking for its firmware version and configuration, reading its reports, the Shifter
// tab's options and LED effects, writing the configuration back and lighting the engaged gear.

#include <cmath>
#include <span>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/fMain.h"
#include "app/controls/TColorSelector.h"
#include "app/controls/TGridLine.h"
#include "protocol/uCatalogue.h"
#include "shifter/uShifterGrid.h"
#include "app/uShifterTab.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {

// The shifter's objects, by the type its reads ask for.
const TObjectRow& FirmwareObject = ObjectRow(TDeviceRole::Shifter, 0);
const TObjectRow& ConfigObject = ObjectRow(TDeviceRole::Shifter, 1);
const TObjectRow& PositionObject = ObjectRow(TDeviceRole::Shifter, 2);
constexpr int GearModeBit = 10;            // set: H-pattern; also gear 11

const QColor GearLitColour(0x00, 0x80, 0x00);
const char* const GearLitProperty = "gearLit";

}  // namespace

void SetGearLabel(QLabel* label, uint8_t Active) {
  const bool lit = Active == 1;
  label->setProperty(GearLitProperty, lit);
  if (lit) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, GearLitColour);
    label->setPalette(palette);
  } else {
    label->setPalette(QPalette());  // inherit again: the theme colours it
  }
}

bool IsGearLabelLit(const QLabel* label) { return label->property(GearLitProperty).toBool(); }

// --- requests and commands -------------------------------------------------------------------

void TMainForm::LoadShifterConfig() {
  // The two replies are told apart by their kind, so the second request needn't wait for the first
  // reply. Handling pending events in between would run device and timer handlers inside this
  // one, a second enumeration inside the first among them.
  Recv(FCurrentShifter, FirmwareObject);
  Recv(FCurrentShifter, ConfigObject);
  const QSignalBlocker quiet(uiShifter->comboDebugStat);
  uiShifter->comboDebugStat->setCurrentIndex(NoReportItem);
}

void TMainForm::ReloadShifter() {
  Send(FCurrentShifter, MakePacket(0, TOperation::ShifterReload), QStringLiteral("ShifterReload"));
}

void TMainForm::SendShifterConfig() {
  TShifterConfig c{};
  // A hidden vertical line (sequential shifter) has no boundary to store.
  const auto lineUnits = [](const TGridLine* line) {
    return line->isHidden() ? uint16_t(0) : static_cast<uint16_t>(grid::PixelsToUnits(line->position()));
  };
  c.lineX1 = lineUnits(uiShifter->x1);
  c.lineX2 = lineUnits(uiShifter->x2);
  c.lineX3 = lineUnits(uiShifter->x3);
  c.lineY1 = lineUnits(uiShifter->y1);
  c.lineY2 = lineUnits(uiShifter->y2);
  c.shifterType = static_cast<uint8_t>(uiShifter->ShifterType->currentIndex());
  c.enableLED = uiShifter->chkEnableLED->isChecked();
  c.ledEffects = totalEffects;
  c.analogMode = uiShifter->chkAnalogMode->isChecked();
  const int inversion = uiShifter->comboInversionMode->currentIndex();
  c.inversionMode = inversion >= 0 ? static_cast<uint8_t>(inversion) : FReportedInversionMode;
  c.filterFactor = static_cast<uint8_t>(static_cast<int>(std::trunc(uiShifter->filterFactor->value())));
  const uint32_t shownColor = uiShifter->fadeColorSelector->colorRef();
  c.fadeColor = shownColor == (FReportedFadeColor & 0x00FFFFFF) ? FReportedFadeColor : shownColor;
  Send(FCurrentShifter, ConfigObject, c.Encode());
  {
    const QSignalBlocker quiet(uiShifter->comboDebugStat);
    uiShifter->comboDebugStat->setCurrentIndex(NoReportItem);
  }
  SendAck(FCurrentShifter, ShifterRequestId);
}

// --- reports ---------------------------------------------------------------------------------

void TMainForm::DecodeShifterReport(THidDevice*, uint8_t reportID, const QByteArray& data) {
  if (Sleeping()) return;
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(data.constData()),
                                      static_cast<size_t>(data.size()));
  // A report cut short is ignored: the zeros read in place of its missing bytes would switch the
  // shifter's mode, or fill the controls that Save writes back.
  const auto cutShort = [&](size_t have, size_t want) {
    if (have >= want) return false;
    SetSysLog(QStringLiteral("Short shifter report %1 ignored (%2 of %3 bytes)").arg(reportID).arg(have).arg(want));
    return true;
  };
  if (reportID == ShifterGearReportId) {
    if (!cutShort(body.size(), sizeof(uint16_t))) ShowShifterGears(le::Get<uint16_t>(body, 0));
    return;
  }
  if (reportID != ReplyReportId) return;
  const std::span<const uint8_t> payload = body.size() > 2 ? body.subspan(2) : std::span<const uint8_t>();
  const uint8_t kind = le::Get<uint8_t>(body, 0);
  if (kind == ShifterReportKind::Position && cutShort(payload.size(), TShifterPosReport::Size)) return;
  if (kind == ShifterReportKind::Config && cutShort(payload.size(), TShifterConfig::Size)) return;
  switch (kind) {
    case ShifterReportKind::Position: {
      const TShifterPosReport r = TShifterPosReport::Decode(payload);
      uiShifter->ShifterX->setText(QString::number(r.posX));
      uiShifter->ShifterY->setText(QString::number(r.posY));
      const grid::TPoint onGrid = grid::StickOnGrid(r.posX, r.posY);
      FShifterCurPosOnGrid = QPoint(onGrid.x, onGrid.y);
      uiShifter->GridX->setText(QString::number(onGrid.x));
      uiShifter->GridY->setText(QString::number(onGrid.y));
      const bool hPattern = uiShifter->ShifterType->currentIndex() == int(grid::TShifterType::HPattern);
      uiShifter->ASXmin->setText(hPattern ? QString::number(r.xMin) : QStringLiteral("-"));
      uiShifter->ASXmax->setText(hPattern ? QString::number(r.xMax) : QStringLiteral("-"));
      uiShifter->ASYmin->setText(QString::number(r.yMin));
      uiShifter->ASYmax->setText(QString::number(r.yMax));
      if (uiShifter->btnShifterCalibrate->text() == QLatin1String("Finish"))
        uiShifter->btnShifterCalibrate->setEnabled(grid::FinishAllowed(
            r, hPattern ? grid::TShifterType::HPattern : grid::TShifterType::Sequential));
      break;
    }
    case ShifterReportKind::Config: {
      const TShifterConfig c = TShifterConfig::Decode(payload);
      uiShifter->shifterX1->setText(QString::number(c.lineX1));
      uiShifter->shifterX2->setText(QString::number(c.lineX2));
      uiShifter->shifterX3->setText(QString::number(c.lineX3));
      uiShifter->shifterY1->setText(QString::number(c.lineY1));
      uiShifter->shifterY2->setText(QString::number(c.lineY2));
      // The lines follow the shifter also during a calibration and while hidden.
      uiShifter->x1->setPosition(grid::LineFromUnits(c.lineX1));
      uiShifter->x2->setPosition(grid::LineFromUnits(c.lineX2));
      uiShifter->x3->setPosition(grid::LineFromUnits(c.lineX3));
      uiShifter->y1->setPosition(grid::LineFromUnits(c.lineY1));
      uiShifter->y2->setPosition(grid::LineFromUnits(c.lineY2));
      if (!FCalibrating) {
        uiShifter->chkEnableLED->setChecked(c.enableLED);
        uiShifter->chkAnalogMode->setChecked(c.analogMode);
        // A mode the box doesn't list leaves it without a selection.
        FReportedInversionMode = c.inversionMode;
        uiShifter->comboInversionMode->setCurrentIndex(
            c.inversionMode < uiShifter->comboInversionMode->count() ? c.inversionMode : -1);
        uiShifter->filterFactor->setValue(c.filterFactor);
        totalEffects = c.ledEffects;
        const auto effects = LedEffectBoxes(*uiShifter);
        for (size_t k = 0; k < effects.size(); ++k) effects[k]->setChecked(IsBitSetFromTop(c.ledEffects, int(k)));
        FReportedFadeColor = c.fadeColor;
        uiShifter->fadeColorSelector->setColorRef(c.fadeColor);
      }
      // The configuration asked for is acknowledged once; an unrequested one is not.
      if (FShifterMarks.IsSet(ShifterLoadingKey)) {
        SendAck(FCurrentShifter, ShifterRequestId);
        FShifterMarks.Mark(ShifterLoadingKey, false);
        // The acknowledgement ends the shifter's position reports as well, and a calibration
        // can't be finished without them: they are asked for again.
        if (FCalibrating) RequestShifterPos();
      }
      break;
    }
    case ShifterReportKind::FirmwareVersion:
      uiShifter->shifterFWVersion->setText(QString::fromStdString(TFirmwareVersion::Decode(payload).ToString()));
      break;
    default:
      break;
  }
}

void TMainForm::ShowShifterGears(uint16_t gears) {
  const auto labels = GearLabels(*uiShifter);
  const bool wasHPattern = IsGearLabelLit(uiShifter->lblGear11);
  for (size_t n = 0; n < labels.size(); ++n) SetGearLabel(labels[n], IsBitSet(gears, int(n)) ? 1 : 0);
  // Gear 11's bit is also the mode: when it changes, the shifter reloads and is read again.
  if (IsGearLabelLit(uiShifter->lblGear11) != wasHPattern) {
    ReloadShifter();
    // The same read as the configuration's, under a name of its own in the status bar.
    Recv(FCurrentShifter, 0, ConfigObject.type, ConfigObject.readIndex, ConfigObject.requestId,
         QStringLiteral("LoadShifterStat"));
    FShifterMarks.Mark(ShifterLoadingKey, true);
  }
  // The shifter's own mode wins over the box.
  uiShifter->ShifterType->setCurrentIndex(int(IsBitSet(gears, GearModeBit) ? grid::TShifterType::HPattern
                                                                           : grid::TShifterType::Sequential));
}

// --- options and LED effects -----------------------------------------------------------------

void TMainForm::UpdateLEDEffects() {
  const auto effects = LedEffectBoxes(*uiShifter);
  for (size_t k = 0; k < effects.size(); ++k) {
    const int bit = 31 - int(k);
    totalEffects = effects[k]->isChecked() ? SetBit(totalEffects, bit) : ClearBit(totalEffects, bit);
  }
  FStatusPanels->SetText(LedEffectsPanel, QString::number(totalEffects));
}

// --- the tab and its buttons -----------------------------------------------------------------

void TMainForm::TabShifterShow() {
  if (FCalibrating) return;
  LoadShifterConfig();
  // Without a shifter nothing was asked for: a mark would keep the next shifter plugged in from
  // being read when it arrives.
  if (FCurrentShifter) FShifterMarks.Mark(ShifterLoadingKey, true);
}

void TMainForm::btnShifterRefreshClick() { TabShifterShow(); }

void TMainForm::btnShifterSaveClick() { SendShifterConfig(); }

void TMainForm::comboDebugStatChange() {
  if (uiShifter->comboDebugStat->currentIndex() == NoReportItem)
    SendAck(FCurrentShifter, ShifterRequestId);
  else if (uiShifter->comboDebugStat->currentIndex() == PositionReportItem)
    RequestShifterPos();
}

void TMainForm::RequestShifterPos() {
  Recv(FCurrentShifter, PositionObject);
}

}  // namespace brevak
