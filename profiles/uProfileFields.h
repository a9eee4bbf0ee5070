#pragma once
// The fields a profile file holds, each with how it is shown and read: the window binds them to
// its controls; a program without a window can bind them to records of its own.

#include <string_view>

#include <QString>

#include "protocol/uCatalogue.h"
#include "wheelbase/uFieldTable.h"

namespace brevak {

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

}  // namespace brevak
