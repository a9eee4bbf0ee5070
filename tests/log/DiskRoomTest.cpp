// The room a file written unattended has left: the free space of its disk is looked up at most
// every CheckInterval however often it is asked, and a figure that can't be had ends nothing.

#include "log/uDiskRoom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace brevak {
namespace {

TEST(DiskRoom, FreeSpaceIsLookedUpAtMostEveryCheckInterval) {
  std::atomic<int64_t> free = int64_t(1) << 40;
  int lookups = 0;
  TDiskRoom room(TDiskLimits{}, [&] {
    ++lookups;
    return free.load();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(room.DiskLow());
  free = int64_t(100) << 20;
  for (int i = 0; i < 100'000; ++i) room.DiskLow();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LE(lookups, 1 + elapsed / TDiskRoom::CheckInterval);
  std::this_thread::sleep_for(TDiskRoom::CheckInterval + std::chrono::milliseconds(10));
  EXPECT_TRUE(room.DiskLow());
  EXPECT_EQ(room.DiskLowText(), QStringLiteral("the disk has less than 500 MB free"));
}

TEST(DiskRoom, AnUnknownFreeSpaceEndsNothing) {
  TDiskRoom room(TDiskLimits{}, [] { return int64_t(-1); });
  EXPECT_FALSE(room.DiskLow());
}

}  // namespace
}  // namespace brevak
