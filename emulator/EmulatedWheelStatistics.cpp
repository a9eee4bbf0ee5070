#include "emulator/EmulatedWheelStatistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "wheelbase/uLittleEndian.h"

namespace brevak {

namespace {

constexpr double AxisRange = 100000;

// Doubles become wire integers only through here: NaN and out-of-range values would be UB.
int32_t ToInt32(double v) {
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

struct TForces {
  float constant, ramp, spring, damper, inertia, friction, square, triangle, sine, sawUp, sawDown, total;
};

// What a driver on a winding road would feel, so that every plot of the Live telemetry window has
// something to show: a spring pulling the wheel back in proportion to its angle, damping and
// friction against its motion, a gentle camber pull, and in every cycle of CycleSeconds a kerb
// strike (a burst of constant force well past the maximum, so the total force clips) and a
// short oscillation dying away. The periodic effects are a game's to play: they stay at zero.
constexpr double CycleSeconds = 15;
constexpr double BurstStart = 6, BurstSeconds = 1.5;
constexpr double OscillationStart = 11, OscillationSeconds = 1.5, OscillationHz = 6, OscillationDecaySeconds = 0.4;

TForces Forces(const TWheelSnapshot& w) {
  const double t = w.seconds, x = w.position / AxisRange;
  const double inCycle = std::fmod(t, CycleSeconds);
  const double springGain = le::Get<uint16_t>(w.wheelBase, 38) / 10000.0;
  const double gain = le::Get<uint16_t>(w.wheelBase, 22) / 10000.0;
  const double maxForce = le::Get<uint16_t>(w.wheelBase, 47);
  TForces f{};
  f.constant = float(600 * std::sin(0.5 * t));
  if (inCycle >= BurstStart && inCycle < BurstStart + BurstSeconds && gain > 0) {
    const double side = std::fmod(t, 2 * CycleSeconds) < CycleSeconds ? 1 : -1;
    f.constant = float(side * 1.1 * maxForce / gain);
  }
  f.spring = float(-10000 * x * springGain);
  f.damper = float(-0.03 * w.velocity);
  f.friction = float(-300 * std::tanh(w.velocity / 5000));
  f.inertia = float(150 * std::sin(2.3 * t) * std::abs(x));
  if (const double since = inCycle - OscillationStart; since >= 0 && since < OscillationSeconds)
    f.sine = float(8000 * std::sin(2 * std::numbers::pi * OscillationHz * since) * std::exp(-since / OscillationDecaySeconds));
  const double sum = double(f.constant) + f.ramp + f.spring + f.damper + f.inertia + f.friction + f.square +
                     f.triangle + f.sine + f.sawUp + f.sawDown;
  f.total = float(std::clamp(sum * gain, -maxForce, maxForce));
  return f;
}

std::vector<uint8_t> Encoder(const TWheelSnapshot& w) {
  std::vector<uint8_t> p(36);
  const double cpr = 4.0 * le::Get<uint32_t>(w.motor, 6);
  const double countsPerUnit = le::Get<uint16_t>(w.wheelBase, 8) / 2.0 / 360.0 * cpr / AxisRange;
  const double speed = w.velocity * countsPerUnit;
  le::Put<int32_t>(p, 0, ToInt32(w.position * countsPerUnit));
  le::Put<int32_t>(p, 4, ToInt32(AxisRange * countsPerUnit));
  le::Put<float>(p, 8, float(speed));
  le::Put<float>(p, 12, float(std::abs(speed) * 1.05));
  le::Put<float>(p, 16, float(std::abs(speed) * 4));
  le::Put<int32_t>(p, 20, ToInt32(cpr / 2));
  le::Put<int32_t>(p, 24, ToInt32(-cpr / 2));
  le::Put<int32_t>(p, 28, ToInt32(cpr / 4));
  le::Put<int32_t>(p, 32, ToInt32(cpr));
  return p;
}

std::vector<uint8_t> Pwm(const TWheelSnapshot& w) {
  std::vector<uint8_t> p(5);
  p[0] = le::Get<uint8_t>(w.motor, 0);
  le::Put<uint16_t>(p, 1, le::Get<uint16_t>(w.motor, 1));
  le::Put<int16_t>(p, 3, static_cast<int16_t>(std::clamp(ToInt32(Forces(w).total * 3.2767), -32767, 32767)));
  return p;
}

std::vector<uint8_t> Calculated(const TWheelSnapshot& w) {
  std::vector<uint8_t> p(16);
  const double stop = std::abs(w.position) > 0.95 * AxisRange ? le::Get<uint16_t>(w.wheelBase, 10) : 0.0;
  const double userForce = le::Get<uint16_t>(w.userEffect, 0) * -w.velocity / AxisRange / 10;
  le::Put<float>(p, 0, Forces(w).total);
  le::Put<float>(p, 4, float(w.position > 0 ? -stop : stop));
  le::Put<float>(p, 8, float(le::Get<uint16_t>(w.wheelBase, 22) / 10000.0));
  le::Put<float>(p, 12, float(userForce));
  return p;
}

// A low-pass biquad for the filter's cut-off at the FFB frequency, with a state that moves.
std::vector<uint8_t> Biquad(const TWheelSnapshot& w) {
  std::vector<uint8_t> p(45);
  const double fs = le::Get<uint16_t>(w.motor, 28) ? le::Get<uint16_t>(w.motor, 28) : 2500.0;
  const double fc = std::min<double>(le::Get<uint16_t>(w.wheelBase, 14 + 2 * w.biquadFilter), 0.49 * fs);
  double q = le::Get<float>(w.wheelBase, 0);
  if (!(q > 0.01 && q < 100)) q = std::numbers::sqrt2 / 2;
  p[0] = w.biquadFilter;
  le::Put<float>(p, 25, float(fc));
  le::Put<float>(p, 29, float(q));
  if (fc <= 0) {  // a cut-off of 0 switches the filter off: it passes its input through
    le::Put<float>(p, 5, 1.0f);
    le::Put<float>(p, 37, float(w.position / AxisRange));
    return p;
  }
  const double k = std::tan(std::numbers::pi * fc / fs);
  const double norm = 1 / (1 + k / q + k * k);
  const double a0 = k * k * norm;
  le::Put<float>(p, 5, float(a0));
  le::Put<float>(p, 9, float(2 * a0));
  le::Put<float>(p, 13, float(a0));
  le::Put<float>(p, 17, float(2 * (k * k - 1) * norm));
  le::Put<float>(p, 21, float((1 - k / q + k * k) * norm));
  le::Put<float>(p, 37, float(w.position / AxisRange * a0));
  le::Put<float>(p, 41, float(std::sin(w.seconds) * a0));
  return p;
}

std::vector<uint8_t> Ffb(const TWheelSnapshot& w) {
  const TForces f = Forces(w);
  const float order[] = {f.constant, f.ramp,     f.spring, f.damper, f.inertia, f.friction,
                         f.square,   f.triangle, f.sine,   f.sawUp,  f.sawDown, f.total};
  std::vector<uint8_t> p(48);
  for (size_t i = 0; i < std::size(order); ++i) le::Put<float>(p, 4 * i, order[i]);
  return p;
}

}  // namespace

std::vector<uint8_t> JoystickReport(const TWheelSnapshot& w) {
  std::vector<uint8_t> r(29);
  r[0] = 1;
  const double t = w.seconds;
  const int32_t axes[] = {w.position,
                          ToInt32(50000 + 50000 * std::sin(0.7 * t)),   // throttle
                          ToInt32(50000 + 50000 * std::sin(1.1 * t)),   // brake
                          ToInt32(50000 + 50000 * std::cos(0.3 * t)),   // clutch
                          0, 0};
  for (size_t i = 0; i < std::size(axes); ++i) le::Put<int32_t>(r, 5 + 4 * i, axes[i]);
  return r;
}

std::vector<uint8_t> StatisticsPayload(uint8_t objectType, const TWheelSnapshot& wheel) {
  switch (objectType) {
    case 160: return Encoder(wheel);
    case 161: return Pwm(wheel);
    case 175: return Calculated(wheel);
    case 176: return Biquad(wheel);
    case 254: return Ffb(wheel);
    default: return {};
  }
}

}  // namespace brevak
