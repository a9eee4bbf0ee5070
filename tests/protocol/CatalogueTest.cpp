// The catalogue against the emulated devices, which keep their own byte layouts: every record size
// the program reads or writes is the size the device side sends and expects.

#include <gtest/gtest.h>

#include "emulator/EmulatedShifter.h"
#include "emulator/EmulatedWheelBase.h"
#include "protocol/uCatalogue.h"

namespace brevak {
namespace {

constexpr bool WheelBaseSizesMatchEmulator() {
  for (const TObjectRow& row : Objects)
    if (row.device == TDeviceRole::WheelBase && row.recordSize != 0 &&
        EmulatedWheelBase::ObjectSize(row.type) != row.recordSize)
      return false;
  return true;
}
static_assert(WheelBaseSizesMatchEmulator());
static_assert(EmulatedShifter::ConfigSize == ObjectRow(TDeviceRole::Shifter, 1).recordSize);
static_assert(EmulatedShifter::PositionReportSize == ObjectRow(TDeviceRole::Shifter, 2).recordSize);

TEST(Catalogue, FindsDevicesByTheirIdsOnly) {
  ASSERT_NE(FindDevice(VendorId, 0x6000), nullptr);
  EXPECT_EQ(FindDevice(VendorId, 0x6000)->name, "wheel base");
  EXPECT_EQ(FindDevice(VendorId, 0x7000)->role, TDeviceRole::Shifter);
  EXPECT_EQ(FindDevice(0x046d, 0x6000), nullptr);  // another maker's product with the same id
  EXPECT_EQ(FindDevice(VendorId, 0x8000), nullptr);
}

TEST(Catalogue, EveryReadHasItsOwnRequestAndEveryStreamedObjectATelemetryKind) {
  for (const TObjectRow& row : Objects) {
    if (row.device != TDeviceRole::WheelBase) continue;
    if (row.streamed) {
      EXPECT_EQ(row.requestId, StatisticsRequestId);
      EXPECT_TRUE(row.telemetry.has_value()) << int(row.type);
    } else {
      ASSERT_NE(FindWheelBaseRead(row.requestId), nullptr) << int(row.type);
      EXPECT_EQ(FindWheelBaseRead(row.requestId)->type, row.type);
    }
  }
  EXPECT_EQ(FindWheelBaseRead(StatisticsRequestId), nullptr);
  EXPECT_EQ(FindWheelBaseRead(ProfileRequestId), nullptr);
}

}  // namespace
}  // namespace brevak
