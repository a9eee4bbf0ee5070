#pragma once
// The numbers the emulated wheel base streams: its joystick report and its live statistics,
// computed from the simulated wheel and the active profile's settings so that they move
// plausibly and follow what the program writes.

#include <cstdint>
#include <span>
#include <vector>

namespace brevak {

struct TWheelSnapshot {
  double seconds = 0;    // since streaming started
  int32_t position = 0;  // joystick X, -100000..100000
  double velocity = 0;   // joystick X units per second
  std::span<const uint8_t> wheelBase;  // the active slot's wheel base object
  std::span<const uint8_t> userEffect;
  std::span<const uint8_t> motor;
  uint8_t biquadFilter = 0;  // 0 overall, 1 damper, 2 inertia, 3 friction
};

// Input report 1: report id, four unused bytes, then X, Y, Z, RX, RY, RZ as int32.
std::vector<uint8_t> JoystickReport(const TWheelSnapshot& wheel);

// The payload of statistics type 160, 161, 175, 176 or 254; empty for any other type.
std::vector<uint8_t> StatisticsPayload(uint8_t objectType, const TWheelSnapshot& wheel);

}  // namespace brevak
