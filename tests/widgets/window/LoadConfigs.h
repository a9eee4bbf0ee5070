#pragma once
// A random configuration put into the emulated wheel base and read by the window as the user would
// have it read.

#include <functional>

#include "RandomConfigs.h"
#include "WindowFixture.h"
#include "app/fMain.h"
#include "views/fSettings.h"

namespace brevak::testkit {

struct TConfigs {
  TJoystickConfig joystick;
  TMotorConfig motor;
  TWheelBaseConfig wheelBase;
  TUserEffectConfig userEffect;
  TGeneralConfig general;
};

inline bool Acknowledged(TWindowFixture& f, std::initializer_list<int> ids) {
  for (const int id : ids)
    if (f.form->RequestQ().Value(QString::number(id)) != QLatin1String("0")) return false;
  return true;
}

// Puts a random configuration into the wheel base and lets the window read all of it, as the
// user would: the Hardware tab, the Base tab and the Preferences shown.
inline bool LoadAny(TWindowFixture& f, QRandomGenerator& r, TConfigs& c,
                    const std::function<void(TConfigs&)>& adjust = {}) {
  c.joystick = AnyJoystick(r);
  c.motor = AnyMotor(r);
  c.wheelBase = AnyWheelBase(r, c.motor.ffbFreq / 2);
  c.userEffect = AnyUserEffect(r);
  c.general = AnyGeneral(r);
  if (adjust) adjust(c);
  f.wheel->SetObject(ObjectType::JoystickConfig, TWindowFixture::Encoded(c.joystick));
  f.wheel->SetObject(ObjectType::MotorConfig, TWindowFixture::Encoded(c.motor));
  f.wheel->SetObject(ObjectType::WheelBaseConfig, TWindowFixture::Encoded(c.wheelBase));
  f.wheel->SetObject(ObjectType::UserEffectConfig, TWindowFixture::Encoded(c.userEffect));
  f.wheel->SetObject(ObjectType::GeneralConfig, TWindowFixture::Encoded(c.general));
  f.Show("TabHardware");
  if (!TWindowFixture::WaitFor([&] { return Acknowledged(f, {225, 226}); })) return false;
  f.Show("TabBase");
  f.form->DevMonTimer();  // the filters' range follows the force-feedback frequency
  if (!TWindowFixture::WaitFor([&] { return Acknowledged(f, {227, 228, 229}); })) return false;
  f.form->FormSettings().show();
  const bool general = TWindowFixture::WaitFor([&] { return Acknowledged(f, {230}); });
  f.form->FormSettings().hide();
  return general;
}

}  // namespace brevak::testkit
