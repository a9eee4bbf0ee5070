#pragma once
// The figures the Live telemetry window plots, taken from the reports as they come: the steering
// position in degrees, the encoder's speed, the total force, each effect's force and the
// calculated stop and user forces. No widgets: the plots read the series.

#include <array>
#include <cstdint>
#include <string_view>

#include "telemetry/uTelemetryReport.h"
#include "telemetry/uTelemetrySeries.h"

namespace brevak {

enum class TChannel : uint8_t {
  Steering,  // degrees, right positive
  EncoderSpeed,
  TotalForce,
  Constant, Ramp, Spring, Damper, Inertia, Friction, Square, Triangle, Sine, SawUp, SawDown,
  StopForce,
  UserForce,
};
inline constexpr size_t ChannelCount = 16;
inline constexpr TChannel FirstEffect = TChannel::Constant;
inline constexpr size_t EffectCount = 11;

std::string_view ChannelName(TChannel channel);

class TTelemetryData {
 public:
  // The longest time a plot shows; the series keep that much.
  static constexpr int64_t MaxSpanUs = 60'000'000;

  TTelemetryData();
  // Joystick X (-100000..100000) becomes degrees through the steering range (degrees lock to lock).
  void SetSteeringRange(int degrees) { FSteeringRange = degrees; }
  void Add(const TTelemetryReport& report);
  void Clear();
  const TSeries& Series(TChannel channel) const { return FSeries[static_cast<size_t>(channel)]; }
  int64_t LatestUs() const { return FLatestUs; }

 private:
  void Put(TChannel channel, int64_t timeUs, float value);

  std::array<TSeries, ChannelCount> FSeries;
  int FSteeringRange = 900;
  int64_t FLatestUs = 0;
};

}  // namespace brevak
