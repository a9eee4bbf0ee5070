/*
 * Turns reports into one time series per channel for the plots. Each of the ChannelCount series
 * keeps MaxSpanUs of samples. Add decodes a report's body by its kind and puts each figure into
 * its channel, skipping NaN values. LatestUs is the newest report time seen, and Clear empties
 * every series and resets that time.
 */
#include "telemetry/uTelemetryData.h"

#include <cmath>
#include <utility>

#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
// Indexed by the TChannel value, so this order must follow the enum's order.
constexpr std::array<std::string_view, ChannelCount> ChannelNames = {
    "Steering", "Encoder speed", "Total force", "Constant", "Ramp",    "Spring",   "Damper",     "Inertia",
    "Friction", "Square",        "Triangle",    "Sine",     "Saw up",  "Saw down", "Stop force", "User force"};
constexpr double AxisLimit = 100000;

template <size_t... I>
std::array<TSeries, ChannelCount> MakeSeries(std::index_sequence<I...>) {
  return {((void)I, TSeries(TTelemetryData::MaxSpanUs))...};
}
}  // namespace

std::string_view ChannelName(TChannel channel) { return ChannelNames[static_cast<size_t>(channel)]; }

TTelemetryData::TTelemetryData() : FSeries(MakeSeries(std::make_index_sequence<ChannelCount>())) {}

void TTelemetryData::Put(TChannel channel, int64_t timeUs, float value) {
  // NaN is the firmware's "no value yet": nothing to draw.
  if (!std::isnan(value)) FSeries[static_cast<size_t>(channel)].Add(timeUs, value);
}

void TTelemetryData::Add(const TTelemetryReport& report) {
  const int64_t t = report.timeUs;
  // Taking the maximum keeps an earlier-timed report from moving the latest time back.
  FLatestUs = std::max(FLatestUs, t);
  switch (report.kind) {
    case TTelemetryKind::Joystick:
      // For example, x = 50000 with a 900-degree range gives 50000 / 100000 * 900 / 2 = 225
      // degrees; full lock, x = 100000, gives half the range.
      Put(TChannel::Steering, t, float(TJoystickReport::Decode(report.Body()).x / AxisLimit * FSteeringRange / 2));
      break;
    case TTelemetryKind::Encoder:
      Put(TChannel::EncoderSpeed, t, TEncoderReport::Decode(report.Body()).Speed);
      break;
    case TTelemetryKind::Calculated: {
      const TCalculatedData r = TCalculatedData::Decode(report.Body());
      Put(TChannel::TotalForce, t, r.totalForce);
      Put(TChannel::StopForce, t, r.stopForce);
      Put(TChannel::UserForce, t, r.userForce);
      break;
    }
    case TTelemetryKind::Ffb: {
      const TFFBReport r = TFFBReport::Decode(report.Body());
      // Follows TChannel from Constant to SawDown, so effect i goes to channel FirstEffect + i.
      const float effects[EffectCount] = {r.constantForce, r.rampForce,   r.springForce,   r.damperForce,
                                          r.inertiaForce,  r.frictionForce, r.squareForce, r.triangleForce,
                                          r.sineForce,     r.sawUpForce,  r.sawDownForce};
      for (size_t i = 0; i < EffectCount; ++i)
        Put(static_cast<TChannel>(static_cast<size_t>(FirstEffect) + i), t, effects[i]);
      break;
    }
    case TTelemetryKind::Pwm:
    case TTelemetryKind::Biquad:
      break;  // on the Debug tab only
  }
}

void TTelemetryData::Clear() {
  for (TSeries& series : FSeries) series.Clear();
  FLatestUs = 0;
}

}  // namespace brevak
