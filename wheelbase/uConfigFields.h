#pragma once
// The field tables of the five configuration records the wheel base and the window exchange: which
// control shows each field and how its value is scaled on the way in and out. The report decoder
// shows replies through them and the writers read the controls through them.

#include "wheelbase/uFieldTable.h"
#include "wheelbase/uWheelBase.h"

namespace Ui {
class TabBase;
class TabHardware;
class TFormSettings;
}  // namespace Ui

namespace brevak {

TFieldTable<TWheelBaseConfig> WheelBaseFields(const Ui::TabBase& ui);
TFieldTable<TUserEffectConfig> UserEffectFields(const Ui::TabBase& ui);
TFieldTable<TJoystickConfig> JoystickFields(const Ui::TabHardware& ui);
TFieldTable<TMotorConfig> MotorFields(const Ui::TabHardware& ui);
TFieldTable<TGeneralConfig> GeneralFields(const Ui::TFormSettings& ui);

}  // namespace brevak
