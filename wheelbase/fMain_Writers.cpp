// Writing what the user set on the Base and Hardware tabs back to the wheel base.

#include <cmath>
#include <stdexcept>

#include "app/fMain.h"
#include "app/controls/TTrackBar.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
// Gains are shown 0..100 and travel multiplied by 100.
uint16_t GainWire(const QSlider* trackBar) { return static_cast<uint16_t>(trackBar->value() * 100); }
uint16_t Raw(const QSlider* trackBar) { return static_cast<uint16_t>(trackBar->value()); }
// Integer fields take the spin edit's value truncated toward zero.
int32_t TruncInt32(const QDoubleSpinBox* edit) { return static_cast<int32_t>(std::trunc(edit->value())); }
uint32_t TruncUInt32(const QDoubleSpinBox* edit) {
  return static_cast<uint32_t>(static_cast<int64_t>(std::trunc(edit->value())));
}

// The filter's Q factor and peak gain travel as the number their edit shows, read in the user's
// locale. Text that is no number there stops the whole action: nothing half-built goes to the
// device, and the message names the field and the text.
float LocaleNumber(const QDoubleSpinBox* edit, const QString& field) {
  const QString text = edit->text();
  bool ok = false;
  const float value = QLocale().toFloat(text.trimmed(), &ok);
  if (!ok)
    throw std::runtime_error(QStringLiteral("%1: '%2' is not a valid number").arg(field, text).toStdString());
  return value;
}
}  // namespace

void TMainForm::SendWheelBaseConfig() {
  TWheelBaseConfig c{};
  c.qFactor = LocaleNumber(uiBase->edtQFactor, QStringLiteral("Q Factor"));
  c.peakGain = LocaleNumber(uiBase->edtPeakGain, QStringLiteral("Peak Gain"));
  c.steeringAngle = Raw(uiBase->sMaxAngle);
  c.stopForce = Raw(uiBase->sStopForce);
  c.minForce = Raw(uiBase->sMinForce);
  c.overAllFilter = Raw(uiBase->sOverallFilter);
  c.damperFilter = Raw(uiBase->sDamperFilter);
  c.inertiaFilter = Raw(uiBase->sInertiaFilter);
  c.frictionFilter = Raw(uiBase->sFrictionFilter);
  c.totalForceGain = GainWire(uiBase->sOverall);
  c.constantGain = GainWire(uiBase->sConstantGain);
  c.rampGain = GainWire(uiBase->sRampGain);
  c.squareGain = GainWire(uiBase->sSquareGain);
  c.sineGain = GainWire(uiBase->sSineGain);
  c.triangleGain = GainWire(uiBase->sTriangleGain);
  c.sawtoothUpGain = GainWire(uiBase->sSawtoothUpGain);
  c.sawtoothDownGain = GainWire(uiBase->sSawtoothDownGain);
  c.springGain = GainWire(uiBase->sSpringGain);
  c.damperGain = GainWire(uiBase->sDamperGain);
  c.inertiaGain = GainWire(uiBase->sInertiaGain);
  c.frictionGain = GainWire(uiBase->sFrictionGain);
  c.enableTelemetryFfb = uiBase->chkEnableTelemetry->isChecked();
  c.maxForce = Raw(uiBase->sMaxForce);
  c.reverseForce = uiBase->chkReverseForce->isChecked();
  Send(FCurrentWheelBase,
       MakeWritePacket(SelectedProfileSlot(), TOperation::Write, ObjectType::WheelBaseConfig, 0, c.Encode()),
       QStringLiteral("Wheelbase"));
}

void TMainForm::SendUserEffectConfig() {
  TUserEffectConfig c{};
  c.damperForce = Raw(uiBase->userDamperForce);
  c.damperGain = GainWire(uiBase->userDamperGain);
  c.frictionForce = Raw(uiBase->userFrictionForce);
  c.frictionGain = GainWire(uiBase->userFrictionGain);
  c.inertiaForce = Raw(uiBase->userInertiaForce);
  c.inertiaGain = GainWire(uiBase->userInertiaGain);
  c.springForce = Raw(uiBase->userSpringForce);
  c.springGain = GainWire(uiBase->userSpringGain);
  c.eOffset = Raw(uiBase->userEffectOffset);
  c.eGain = Raw(uiBase->userEffectGain);
  c.eSaturation = Raw(uiBase->userEffectSaturation);
  c.eCoefficent = Raw(uiBase->userEffectCoefficient);
  c.enableDamper = uiBase->GroupUserDamper->isChecked();
  c.enableInertia = uiBase->GroupUserInertia->isChecked();
  c.enableFriction = uiBase->GroupUserFriction->isChecked();
  c.enableSpring = uiBase->GroupUserSpring->isChecked();
  Send(FCurrentWheelBase,
       MakeWritePacket(SelectedProfileSlot(), TOperation::Write, ObjectType::UserEffectConfig, 3, c.Encode()),
       QStringLiteral("User effect"));
}

void TMainForm::SendJoystickConfig() {
  TJoystickConfig c{};
  c.xAxisMin = TruncInt32(uiHardware->xAxisMin);
  c.xAxisMax = TruncInt32(uiHardware->xAxisMax);
  c.yAxisMin = TruncInt32(uiHardware->yAxisMin);
  c.yAxisMax = TruncInt32(uiHardware->yAxisMax);
  c.zAxisMin = TruncInt32(uiHardware->zAxisMin);
  c.zAxisMax = TruncInt32(uiHardware->zAxisMax);
  c.rxAxisMin = TruncInt32(uiHardware->rxAxisMin);
  c.rxAxisMax = TruncInt32(uiHardware->rxAxisMax);
  c.ryAxisMin = TruncInt32(uiHardware->ryAxisMin);
  c.ryAxisMax = TruncInt32(uiHardware->ryAxisMax);
  c.rzAxisMin = TruncInt32(uiHardware->rzAxisMin);
  c.rzAxisMax = TruncInt32(uiHardware->rzAxisMax);
  Send(FCurrentWheelBase,
       MakeWritePacket(SelectedProfileSlot(), TOperation::Write, ObjectType::JoystickConfig, 1, c.Encode()),
       QStringLiteral("Joystick"));
}

void TMainForm::SendMotorConfig() {
  TMotorConfig c{};
  c.pwmMode = IndexToPwmMode(uiHardware->pwmMode->currentIndex());
  c.pwmFreq = IndexToPwmFreq(uiHardware->pwmFreq->currentIndex());
  c.absEncoder = uiHardware->chkAbsEncoder->isChecked();
  c.zIndex = uiHardware->chkUseZ->isChecked();
  c.reverseEncoder = uiHardware->chkReverseEncoder->isChecked();
  c.PPR = TruncUInt32(uiHardware->PPR);
  // No selection (-1) goes out as its low byte, 255, as the device has always received it.
  c.pidMode = static_cast<uint8_t>(uiHardware->PIDMode->currentIndex());
  c.ctrlDirection = static_cast<uint8_t>(uiHardware->controllerDirection->currentIndex());
  c.Kp = static_cast<float>(uiHardware->edtKp->value());
  c.Ki = static_cast<float>(uiHardware->edtKi->value());
  c.Kd = static_cast<float>(uiHardware->edtKd->value());
  c.sampleTime = TruncUInt32(uiHardware->edtSampleTime);
  c.ffbFreq = IndexToFfbFreq(uiHardware->comboFFBFreq->currentIndex());
  Send(FCurrentWheelBase,
       MakeWritePacket(SelectedProfileSlot(), TOperation::Write, ObjectType::MotorConfig, 2, c.Encode()),
       QStringLiteral("Motor"));
}

void TMainForm::btnApplyClick() {
  SendWheelBaseConfig();
  SendUserEffectConfig();
}

void TMainForm::btnHardwareApplyClick() {
  SendJoystickConfig();
  SendMotorConfig();
}

void TMainForm::btnHardwareSaveClick() {
  btnHardwareApplyClick();
  Save(FCurrentWheelBase, HardwareSlot);
  Restart();
}

}  // namespace brevak
