// Writing what the user set on the Base and Hardware tabs back to the wheel base.

#include "app/fMain.h"
#include "wheelbase/uConfigFields.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

void TMainForm::SendWheelBaseConfig(const TWheelBaseConfig& config) {
  Send(FCurrentWheelBase,
       MakeWritePacket(SelectedProfileSlot(), TOperation::Write, ObjectType::WheelBaseConfig, 0, config.Encode()),
       QStringLiteral("Wheelbase"));
}

void TMainForm::SendUserEffectConfig(const TUserEffectConfig& config) {
  Send(FCurrentWheelBase,
       MakeWritePacket(SelectedProfileSlot(), TOperation::Write, ObjectType::UserEffectConfig, 3, config.Encode()),
       QStringLiteral("User effect"));
}

void TMainForm::SendJoystickConfig(const TJoystickConfig& config) {
  Send(FCurrentWheelBase,
       MakeWritePacket(SelectedProfileSlot(), TOperation::Write, ObjectType::JoystickConfig, 1, config.Encode()),
       QStringLiteral("Joystick"));
}

void TMainForm::SendMotorConfig(const TMotorConfig& config) {
  Send(FCurrentWheelBase,
       MakeWritePacket(SelectedProfileSlot(), TOperation::Write, ObjectType::MotorConfig, 2, config.Encode()),
       QStringLiteral("Motor"));
}

// Both records of an Apply are read from their controls before either goes out: a field that
// can't be written (text that is no number) stops the whole action with nothing sent.

void TMainForm::btnApplyClick() {
  const TWheelBaseConfig wheelBase = WheelBaseFields(*uiBase).Read();
  const TUserEffectConfig userEffect = UserEffectFields(*uiBase).Read();
  SendWheelBaseConfig(wheelBase);
  SendUserEffectConfig(userEffect);
  FBaseImported = false;
}

void TMainForm::btnHardwareApplyClick() {
  const TJoystickConfig joystick = JoystickFields(*uiHardware).Read();
  const TMotorConfig motor = MotorFields(*uiHardware).Read();
  SendJoystickConfig(joystick);
  SendMotorConfig(motor);
  FHardwareImported = false;
}

void TMainForm::btnHardwareSaveClick() {
  btnHardwareApplyClick();
  Save(FCurrentWheelBase, HardwareSlot);
  Restart();
}

}  // namespace brevak
