// Writing what the user set on the Base and Hardware tabs back to the wheel base.

#include "app/fMain.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uConfigFields.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

bool TMainForm::SendWheelBaseConfig(const TWheelBaseConfig& config) {
  return Send(FCurrentWheelBase, WheelBaseObject(ObjectType::WheelBaseConfig), config.Encode());
}

bool TMainForm::SendUserEffectConfig(const TUserEffectConfig& config) {
  return Send(FCurrentWheelBase, WheelBaseObject(ObjectType::UserEffectConfig), config.Encode());
}

bool TMainForm::SendJoystickConfig(const TJoystickConfig& config) {
  return Send(FCurrentWheelBase, WheelBaseObject(ObjectType::JoystickConfig), config.Encode());
}

bool TMainForm::SendMotorConfig(const TMotorConfig& config) {
  return Send(FCurrentWheelBase, WheelBaseObject(ObjectType::MotorConfig), config.Encode());
}

// Both records of an Apply are read from their controls before either goes out: a field that
// can't be written (text that is no number) stops the whole action with nothing sent.

void TMainForm::btnApplyClick() {
  const TCompoundAction action(*this);
  const TWheelBaseConfig wheelBase = WheelBaseFields(*uiBase).Read();
  const TUserEffectConfig userEffect = UserEffectFields(*uiBase).Read();
  // Both go out even if the first fails; imported values count as applied only once both did.
  const bool wheelBaseSent = SendWheelBaseConfig(wheelBase);
  const bool userEffectSent = SendUserEffectConfig(userEffect);
  if (wheelBaseSent && userEffectSent) FBaseImported = false;
}

void TMainForm::btnHardwareApplyClick() {
  const TCompoundAction action(*this);
  const TJoystickConfig joystick = JoystickFields(*uiHardware).Read();
  const TMotorConfig motor = MotorFields(*uiHardware).Read();
  const bool joystickSent = SendJoystickConfig(joystick);
  const bool motorSent = SendMotorConfig(motor);
  if (joystickSent && motorSent) FHardwareImported = false;
}

void TMainForm::btnHardwareSaveClick() {
  const TCompoundAction action(*this);
  btnHardwareApplyClick();
  Save(FCurrentWheelBase, HardwareSlot);
  Restart();
}

}  // namespace brevak
