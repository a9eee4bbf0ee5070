// The plots' time grid: a line at each whole tick inside the range, counted rather than summed up,
// so that no range (a recording's odd times, the ends of the clock) makes the loop run away.

#include <gtest/gtest.h>

#include <limits>

#include "telemetry/TTelemetryPlot.h"

namespace brevak {
namespace {

constexpr int64_t Max = std::numeric_limits<int64_t>::max();
constexpr int64_t Min = std::numeric_limits<int64_t>::min();

struct TTicksCase {
  const char* name;
  int64_t fromUs, toUs;
  int64_t tick, first, last;  // 0 for first and last: only their bounds are checked
};

class TimeTicksTest : public ::testing::TestWithParam<TTicksCase> {};

TEST_P(TimeTicksTest, LinesInsideTheRangeAndFewOfThem) {
  const TTicksCase& c = GetParam();
  const TTimeTicks ticks = TimeTicks(c.fromUs, c.toUs);
  EXPECT_EQ(ticks.tick, c.tick);
  if (c.first != 0 || c.last != 0) {
    EXPECT_EQ(ticks.first, c.first);
    EXPECT_EQ(ticks.last, c.last);
  }
  EXPECT_LE(ticks.last - ticks.first, 20);
  EXPECT_GE(ticks.first * ticks.tick, c.fromUs);
  EXPECT_LE(ticks.last * ticks.tick, c.toUs);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, TimeTicksTest,
    ::testing::Values(TTicksCase{"TenSeconds", 0, 10'000'000, 1'000'000, 0, 10},
                      TTicksCase{"StartingBeforeZero", -5'500'000, 4'500'000, 1'000'000, -5, 4},
                      TTicksCase{"AMinute", 3'000'000, 63'000'000, 10'000'000, 1, 6},
                      TTicksCase{"TwentySeconds", -1, 19'999'999, 5'000'000, 0, 3},
                      TTicksCase{"AtTheClocksEnd", Max - 10'000'000, Max, 1'000'000, 0, 0},
                      TTicksCase{"AtTheClocksStart", Min, Min + 10'000'000, 1'000'000, 0, 0},
                      TTicksCase{"TheWholeClock", Min, Max, 1'000'000'000'000'000'000, -9, 9},
                      TTicksCase{"AWeek", 0, int64_t(7) * 24 * 3600 * 1'000'000, 100'000'000'000, 0, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brevak
