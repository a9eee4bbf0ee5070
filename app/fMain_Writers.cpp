// Writing what the user set on the Base and Hardware tabs back to the wheel base.

#include "app/fMain.h"
#include "links/TWheelBaseLink.h"
#include "protocol/uCatalogue.h"
#include "app/uConfigFields.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

// Both records of an Apply are read from their controls before either goes out: a field that
// can't be written (text that is no number) stops the whole action with nothing sent.

void TMainForm::btnApplyClick() {
  FWheelBaseLink->ApplyBase(WheelBaseFields(*uiBase).Read(), UserEffectFields(*uiBase).Read());
}

void TMainForm::WriteBackLoadedProfile() {
  FWheelBaseLink->WriteBackProfile(WheelBaseFields(*uiBase).Read(), UserEffectFields(*uiBase).Read());
}

void TMainForm::btnHardwareApplyClick() {
  FWheelBaseLink->ApplyHardware(JoystickFields(*uiHardware).Read(), MotorFields(*uiHardware).Read());
}

void TMainForm::btnHardwareSaveClick() {
  FWheelBaseLink->SaveHardware(JoystickFields(*uiHardware).Read(), MotorFields(*uiHardware).Read());
}

}  // namespace brevak
