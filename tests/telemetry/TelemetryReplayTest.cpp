// The replay position: playing on by time and by count, and a jump that brings the plots' history
// and the newest figures of each kind (each filter of the biquad) for the labels.

#include "telemetry/uTelemetryReplay.h"

#include <gtest/gtest.h>

namespace brevak {
namespace {

TTelemetryReport At(int64_t timeUs, TTelemetryKind kind, uint8_t first = 0) {
  TTelemetryReport r;
  r.timeUs = timeUs;
  r.kind = kind;
  r.body[0] = first;  // the biquad's filter
  return r;
}

std::vector<int64_t> Times(std::span<const TTelemetryReport> reports) {
  std::vector<int64_t> times;
  for (const TTelemetryReport& r : reports) times.push_back(r.timeUs);
  return times;
}

TEST(TelemetryReplay, PlaysOnByTimeAndByCount) {
  TTelemetryReplay replay({At(0, TTelemetryKind::Joystick), At(100, TTelemetryKind::Encoder),
                           At(100, TTelemetryKind::Ffb), At(250, TTelemetryKind::Joystick), At(400, TTelemetryKind::Pwm)});
  EXPECT_EQ(replay.DurationUs(), 400);
  EXPECT_EQ(Times(replay.PlayTo(100)), (std::vector<int64_t>{0, 100, 100}));
  EXPECT_EQ(Times(replay.PlayTo(200)), std::vector<int64_t>{});
  EXPECT_EQ(replay.PositionUs(), 200);
  EXPECT_EQ(Times(replay.PlayNext(1)), std::vector<int64_t>{250});
  EXPECT_FALSE(replay.AtEnd());
  EXPECT_EQ(Times(replay.PlayTo(10'000)), std::vector<int64_t>{400});
  EXPECT_TRUE(replay.AtEnd());
  EXPECT_EQ(replay.PositionUs(), 400);
}

TEST(TelemetryReplay, AJumpBringsHistoryAndEachKindsNewest) {
  TTelemetryReplay replay({At(0, TTelemetryKind::Encoder), At(10, TTelemetryKind::Biquad, 0),
                           At(20, TTelemetryKind::Biquad, 1), At(30, TTelemetryKind::Encoder),
                           At(40, TTelemetryKind::Biquad, 0), At(50, TTelemetryKind::Joystick),
                           At(60, TTelemetryKind::Encoder)});
  const TTelemetryReplay::TJump jump = replay.JumpTo(45, 30);
  EXPECT_EQ(Times(jump.history), (std::vector<int64_t>{20, 30, 40}));
  // Filter 1's newest (20) and filter 0's (40), the encoder's (30), oldest first.
  EXPECT_EQ(Times(jump.newest), (std::vector<int64_t>{20, 30, 40}));
  EXPECT_EQ(Times(replay.PlayTo(100)), (std::vector<int64_t>{50, 60}));
  // Back to the start: nothing was played before it.
  EXPECT_EQ(Times(replay.JumpTo(-5, 30).history), std::vector<int64_t>{0});
}

}  // namespace
}  // namespace brevak
