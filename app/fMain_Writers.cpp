// Writing what the user set on the Base and Hardware tabs back to the wheel base.

#include "app/fMain.h"
#include "links/TWheelBaseLink.h"
#include "protocol/uCatalogue.h"
#include "app/uConfigFields.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

bool TMainForm::SendWheelBaseConfig(const TWheelBaseConfig& config) {
  return Send(FWheelBaseLink->Command(), WheelBaseObject(ObjectType::WheelBaseConfig), config.Encode());
}

bool TMainForm::SendUserEffectConfig(const TUserEffectConfig& config) {
  return Send(FWheelBaseLink->Command(), WheelBaseObject(ObjectType::UserEffectConfig), config.Encode());
}

bool TMainForm::SendJoystickConfig(const TJoystickConfig& config) {
  return Send(FWheelBaseLink->Command(), WheelBaseObject(ObjectType::JoystickConfig), config.Encode());
}

bool TMainForm::SendMotorConfig(const TMotorConfig& config) {
  return Send(FWheelBaseLink->Command(), WheelBaseObject(ObjectType::MotorConfig), config.Encode());
}

// Both records of an Apply are read from their controls before either goes out: a field that
// can't be written (text that is no number) stops the whole action with nothing sent.

void TMainForm::btnApplyClick() {
  const TCompoundAction action(*this);
  const TWheelBaseConfig wheelBase = WheelBaseFields(*uiBase).Read();
  const TUserEffectConfig userEffect = UserEffectFields(*uiBase).Read();
  // Both go out even if the first fails; what went out is the wheel base's now.
  if (SendWheelBaseConfig(wheelBase)) FWheelBaseLink->Sent(ObjectType::WheelBaseConfig, wheelBase.Encode());
  if (SendUserEffectConfig(userEffect)) FWheelBaseLink->Sent(ObjectType::UserEffectConfig, userEffect.Encode());
}

void TMainForm::WriteBackLoadedProfile() {
  const TCompoundAction action(*this);
  const TWheelBaseConfig wheelBase = FWheelBaseLink->WithDeviceValuesForPending(
      ObjectType::WheelBaseConfig, WheelBaseFields(*uiBase).Read());
  const TUserEffectConfig userEffect = FWheelBaseLink->WithDeviceValuesForPending(
      ObjectType::UserEffectConfig, UserEffectFields(*uiBase).Read());
  if (SendWheelBaseConfig(wheelBase)) FWheelBaseLink->Wrote(ObjectType::WheelBaseConfig, wheelBase.Encode());
  if (SendUserEffectConfig(userEffect)) FWheelBaseLink->Wrote(ObjectType::UserEffectConfig, userEffect.Encode());
}

void TMainForm::btnHardwareApplyClick() {
  const TCompoundAction action(*this);
  const TJoystickConfig joystick = JoystickFields(*uiHardware).Read();
  const TMotorConfig motor = MotorFields(*uiHardware).Read();
  if (SendJoystickConfig(joystick)) FWheelBaseLink->Sent(ObjectType::JoystickConfig, joystick.Encode());
  if (SendMotorConfig(motor)) FWheelBaseLink->Sent(ObjectType::MotorConfig, motor.Encode());
}

void TMainForm::btnHardwareSaveClick() {
  const TCompoundAction action(*this);
  btnHardwareApplyClick();
  Save(FWheelBaseLink->Command(), HardwareSlot);
  Restart();
}

}  // namespace brevak
