// The wheel base link's bookkeeping without a window: the records the wheel base reported, and the
// fields the user set that a reply leaves alone until they are sent.

#include <gtest/gtest.h>

#include "links/TWheelBaseLink.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

TEST(WheelBaseLink, RepliesAreTheDevicesAndPendingFieldsKeepTheirValues) {
  TWheelBaseLink link;
  TWheelBaseConfig device{};
  device.steeringAngle = 900;
  device.maxForce = 10000;
  link.TakeReply(ObjectType::WheelBaseConfig, device.Encode());
  ASSERT_TRUE(link.Knows(ObjectType::WheelBaseConfig));

  link.MarkPending(ObjectType::WheelBaseConfig, "steeringAngle");
  TWheelBaseConfig shown = device;
  shown.steeringAngle = 540;  // imported
  shown.maxForce = 9000;      // not pending: the control's own value goes out
  const TWheelBaseConfig writeBack = link.WithDeviceValuesForPending(ObjectType::WheelBaseConfig, shown);
  EXPECT_EQ(+writeBack.steeringAngle, 900);  // a packed field: compared by value
  EXPECT_EQ(+writeBack.maxForce, 9000);

  link.Wrote(ObjectType::WheelBaseConfig, writeBack.Encode());
  EXPECT_TRUE(link.IsPending(ObjectType::WheelBaseConfig, "steeringAngle"));
  link.Sent(ObjectType::WheelBaseConfig, shown.Encode());
  EXPECT_FALSE(link.HasPending(ObjectType::WheelBaseConfig));
  EXPECT_EQ(+TWheelBaseConfig::Decode(*link.DeviceRecord(ObjectType::WheelBaseConfig)).steeringAngle, 540);
}

TEST(WheelBaseLink, ShortRepliesAndStatisticsAreNoRecord) {
  TWheelBaseLink link;
  const TGeneralConfig general{};
  const auto bytes = general.Encode();
  link.TakeReply(ObjectType::GeneralConfig, std::span(bytes).first(3));
  link.TakeReply(ObjectType::EncoderReport, TEncoderReport{}.Encode());
  EXPECT_FALSE(link.Knows(ObjectType::GeneralConfig));
  EXPECT_FALSE(link.Knows(ObjectType::EncoderReport));
  link.TakeReply(ObjectType::FirmwareVersion, std::array<uint8_t, 4>{1, 0, 12, 0});
  EXPECT_EQ(link.FirmwareVersion(), QStringLiteral("1.0.12.0"));
}

}  // namespace
}  // namespace brevak
