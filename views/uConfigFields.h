#pragma once
// The field tables of the five configuration records the wheel base and the window exchange: which
// control shows each field and how its value is scaled on the way in and out. The views show the
// wheel base's records through them and read the controls through them for its writes.

#include <vector>

#include <QString>

class QWidget;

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

// The sections of a profile file, one per record.
namespace ProfileSection {
inline QString Of(uint8_t objectType) {
  const std::string_view name = WheelBaseObject(objectType).profileSection;
  return QString::fromLatin1(name.data(), qsizetype(name.size()));
}
inline const QString WheelBase = Of(ObjectType::WheelBaseConfig);
inline const QString UserEffects = Of(ObjectType::UserEffectConfig);
inline const QString Joystick = Of(ObjectType::JoystickConfig);
inline const QString Motor = Of(ObjectType::MotorConfig);
inline const QString General = Of(ObjectType::GeneralConfig);
}  // namespace ProfileSection

// One field of the five records as a profile file names it: its section ("motor") and the
// record's own field name ("Kp").
struct TProfileBinding {
  QString section;
  QString field;
  TFieldBinding binding;
  QString Caption() const { return binding.caption ? QString::fromStdString(binding.caption()) : QString(); }
};
// Every field of the five tables above, section by section in table order.
std::vector<TProfileBinding> ProfileBindings(const Ui::TabBase& base, const Ui::TabHardware& hardware,
                                             const Ui::TFormSettings& settings);

}  // namespace brevak
