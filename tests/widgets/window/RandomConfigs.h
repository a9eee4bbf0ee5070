/*
 * Each Any* builder fills one record type field by field, drawing every value from the one
 * generator it is handed, and the small helpers above the builders set the range of each kind of
 * field. Because every value comes from that generator in a fixed order, the same seed and the
 * same sequence of builder calls give the same records. Adding, removing or reordering a draw
 * therefore changes every later value drawn from that generator.
 */
#pragma once
// Configurations a wheel base may hold, each value inside its control's range, drawn from a seeded
// generator.

#include <bit>
#include <cmath>

#include <QRandomGenerator>

#include "wheelbase/uWheelBase.h"

namespace brevak::testkit {

template <size_t N>
inline uint16_t AnyCode(QRandomGenerator& r, const std::array<TCodeItem, N>& items) {
  // Returns the code of a uniformly chosen table entry, not its index, so only codes present in
  // the table can come out.
  return items[r.bounded(quint32(N))].code;
}
inline bool AnyFlag(QRandomGenerator& r) { return r.bounded(2) == 1; }
// Gains are whole hundreds from 0 to 10000; a draw of 45 gives 4500.
inline uint16_t AnyGain(QRandomGenerator& r) { return uint16_t(r.bounded(101) * 100); }
// bounded's upper bound is exclusive, so forces run from 0 to 10000 inclusive.
inline uint16_t AnyForce(QRandomGenerator& r) { return uint16_t(r.bounded(10001)); }
// A number with `decimals` decimals in lo..hi, as the float the program makes of its text.
inline float AnyDecimal(QRandomGenerator& r, int lo, int hi, int decimals) {
  // Any decimals value other than 4 gives two decimals.
  const int scale = decimals == 4 ? 10000 : 100;
  // Draws an integer in lo*scale..hi*scale inclusive and divides in double before narrowing, so
  // the float is the one nearest the decimal; lo=1, hi=100, decimals=2 draws from 100..10000, and
  // 1234 becomes 12.34f.
  return float(r.bounded(qint64(lo) * scale, qint64(hi) * scale + 1) / double(scale));
}

// Any finite float, of any magnitude and with any number of decimals.
inline float AnyFloat(QRandomGenerator& r) {
  // Any random 32-bit word is taken as a float's bits; words whose exponent bits are all ones (NaN
  // or infinity, about 1 in 256) are drawn again.
  for (;;)
    if (const float value = std::bit_cast<float>(r.generate()); std::isfinite(value)) return value;
}

inline TWheelBaseConfig AnyWheelBase(QRandomGenerator& r, int filterMax) {
  TWheelBaseConfig c;
  c.qFactor = AnyDecimal(r, 0, 100, 4);
  c.peakGain = AnyDecimal(r, -100, 100, 4);
  // Steering angle runs from 180 to 1080 inclusive.
  c.steeringAngle = uint16_t(r.bounded(180, 1081));
  c.stopForce = AnyForce(r);
  c.minForce = AnyForce(r);
  // The caller sets the filters' upper limit; each filter is drawn from 0..filterMax.
  for (uint16_t* filter : {&c.overAllFilter, &c.damperFilter, &c.inertiaFilter, &c.frictionFilter})
    *filter = uint16_t(r.bounded(filterMax + 1));
  for (uint16_t* gain : {&c.totalForceGain, &c.constantGain, &c.rampGain, &c.squareGain, &c.sineGain,
                         &c.triangleGain, &c.sawtoothUpGain, &c.sawtoothDownGain, &c.springGain, &c.damperGain,
                         &c.inertiaGain, &c.frictionGain})
    *gain = AnyGain(r);
  c.enableTelemetryFfb = AnyFlag(r);
  c.maxForce = AnyForce(r);
  c.reverseForce = AnyFlag(r);
  return c;
}

inline TUserEffectConfig AnyUserEffect(QRandomGenerator& r) {
  TUserEffectConfig c;
  for (uint16_t* force : {&c.damperForce, &c.frictionForce, &c.inertiaForce, &c.springForce, &c.eOffset,
                          &c.eGain, &c.eSaturation, &c.eCoefficent})
    *force = AnyForce(r);
  for (uint16_t* gain : {&c.damperGain, &c.frictionGain, &c.inertiaGain, &c.springGain}) *gain = AnyGain(r);
  c.enableDamper = AnyFlag(r);
  c.enableInertia = AnyFlag(r);
  c.enableFriction = AnyFlag(r);
  c.enableSpring = AnyFlag(r);
  return c;
}

inline TJoystickConfig AnyJoystick(QRandomGenerator& r) {
  TJoystickConfig c;
  for (int32_t* limit : {&c.xAxisMin, &c.xAxisMax, &c.yAxisMin, &c.yAxisMax, &c.zAxisMin, &c.zAxisMax,
                         &c.rxAxisMin, &c.rxAxisMax, &c.ryAxisMin, &c.ryAxisMax, &c.rzAxisMin, &c.rzAxisMax})
    *limit = static_cast<int32_t>(r.generate());
  return c;
}

inline TMotorConfig AnyMotor(QRandomGenerator& r) {
  TMotorConfig c;
  // PWM mode is drawn from 0..3, while the PID mode and control direction below are each 0 or 1.
  c.pwmMode = uint8_t(r.bounded(4));
  c.pwmFreq = AnyCode(r, PwmFreqItems);
  c.absEncoder = AnyFlag(r);
  c.zIndex = AnyFlag(r);
  c.reverseEncoder = AnyFlag(r);
  // PPR and the sample time take a whole random 32-bit word.
  c.PPR = r.generate();
  c.pidMode = uint8_t(r.bounded(2));
  c.ctrlDirection = uint8_t(r.bounded(2));
  c.Kp = AnyFloat(r);
  c.Ki = AnyFloat(r);
  c.Kd = AnyFloat(r);
  c.sampleTime = r.generate();
  c.ffbFreq = AnyCode(r, FfbFreqItems);
  return c;
}

inline TGeneralConfig AnyGeneral(QRandomGenerator& r) {
  TGeneralConfig c;
  // Force multiplier runs from 1.00 to 100.00 in steps of 0.01.
  c.forceMultiplier = AnyDecimal(r, 1, 100, 2);
  c.enableEncoderPosFix = AnyFlag(r);
  c.enableDebug = AnyFlag(r);
  return c;
}

}  // namespace brevak::testkit
