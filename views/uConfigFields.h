#pragma once
// The field tables of the five configuration records the wheel base and the window exchange: which
// control shows each field and how its value is scaled on the way in and out. The views show the
// wheel base's records through them and read the controls through them for its writes.

#include <vector>

#include <QString>

class QWidget;

#include "profiles/uProfileFields.h"
#include "protocol/uCatalogue.h"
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

// How the window names a control: the title of the group it sits in, the label beside it (or its
// own text), and the unit its value shows in: "Steering › Max Angle (°)".
QString ControlCaption(const QWidget& control);

// Every field of the five tables above, section by section in table order.
std::vector<TProfileBinding> ProfileBindings(const Ui::TabBase& base, const Ui::TabHardware& hardware,
                                             const Ui::TFormSettings& settings);

}  // namespace brevak
