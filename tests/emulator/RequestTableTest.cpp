// Every read of the request table, sent as the program sends it, gets the reply the program
// expects: report id, kind or type, request id and a payload of the record's size.

#include <gtest/gtest.h>

#include "EmulatorTestKit.h"
#include "emulator/Emulator.h"

namespace brevak {
namespace {

using namespace testkit;

// Which emulated device a case's read is sent to.
enum class TTarget { WheelBase, Shifter };

struct TReadCase {
  const char* name;
  TTarget target;
  // The packet unpadded; the test pads it to MaxPacketSize.
  std::vector<uint8_t> packet;
  // Expected at reply byte 1. For wheel-base reads it equals the type; the shifter replies with
  // its own kinds.
  uint8_t kind;
  uint8_t requestId;
  // Payload length from byte 3; every byte after it must be zero.
  size_t payloadSize;
  // Takes both devices, so wheel-base and shifter cases share one function-pointer type.
  std::vector<uint8_t> (*expectedPayload)(const EmulatedWheelBase&, const EmulatedShifter&);
};

// Type and slot are template arguments so that each instance is a plain function that fits
// `expectedPayload`.
template <uint8_t Type, int Slot = EmulatedWheelBase::FirstProfileSlot>
std::vector<uint8_t> WheelObject(const EmulatedWheelBase& wheel, const EmulatedShifter&) {
  return wheel.Object(Type, Slot);
}

// Copies the shifter's fixed-size record into a vector so it can be compared with the reply bytes.
std::vector<uint8_t> ShifterFirmware(const EmulatedWheelBase&, const EmulatedShifter& s) {
  const auto v = s.Firmware();
  return {v.begin(), v.end()};
}
std::vector<uint8_t> ShifterConfig(const EmulatedWheelBase&, const EmulatedShifter& s) {
  const auto v = s.Config();
  return {v.begin(), v.end()};
}
std::vector<uint8_t> ShifterPosition(const EmulatedWheelBase&, const EmulatedShifter& s) {
  const auto v = s.PositionReport();
  return {v.begin(), v.end()};
}

// Both devices are attached to one backend, so each case opens whichever one it targets.
class RequestTableTest : public ::testing::TestWithParam<TReadCase> {
 protected:
  void SetUp() override {
    backend.Attach(wheel);
    backend.Attach(shifter);
  }
  std::shared_ptr<EmulatedWheelBase> wheel = std::make_shared<EmulatedWheelBase>();
  std::shared_ptr<EmulatedShifter> shifter = std::make_shared<EmulatedShifter>();
  EmulatedHidBackend backend;
};

TEST_P(RequestTableTest, ReadIsAnsweredWithTheRecord) {
  const TReadCase& c = GetParam();
  // The wheel base's command interface, or the shifter's only interface.
  const std::string path = c.target == TTarget::WheelBase ? wheel->Path(EmulatedWheelBase::CommandInterface)
                                                          : shifter->Path(EmulatedShifter::Interface);
  const auto connection = backend.Open(path, true);
  ASSERT_TRUE(connection);

  std::vector<uint8_t> packet = c.packet;
  packet.resize(MaxPacketSize, 0);
  // 64 means the whole padded report was accepted.
  ASSERT_EQ(connection->Write(packet), 64);
  const std::vector<uint8_t> reply = ReadOne(*connection);

  // Every reply fills a whole input report, however small its payload.
  ASSERT_EQ(reply.size(), EmulatedInputReportSize);
  EXPECT_EQ(reply[0], ReplyReportId);
  EXPECT_EQ(reply[1], c.kind);
  EXPECT_EQ(reply[2], c.requestId);
  const std::vector<uint8_t> expected = c.expectedPayload(*wheel, *shifter);
  // Checks the table's size against the device's record first, so a wrong size in the table fails
  // here rather than as a confusing payload mismatch.
  ASSERT_EQ(expected.size(), c.payloadSize);
  EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 3, reply.begin() + 3 + long(c.payloadSize)), expected);
  // The padding after the payload must be all zeros.
  EXPECT_TRUE(std::all_of(reply.begin() + 3 + long(c.payloadSize), reply.end(), [](uint8_t b) { return b == 0; }));
}

const TReadCase ReadCases[] = {
    {"Firmware", TTarget::WheelBase, {20, 9, 11, 0, 0, 224, 255, 0, 0}, 0, 224, 4, WheelObject<0>},
    {"LoadJoy", TTarget::WheelBase, {20, 9, 11, 0, 1, 225, 1, 0, 0}, 1, 225, 48, WheelObject<1>},
    {"LoadMotor", TTarget::WheelBase, {20, 9, 11, 0, 2, 226, 2, 0, 0}, 2, 226, 30, WheelObject<2>},
    {"LoadWheelBase", TTarget::WheelBase, {20, 9, 7, 0, 3, 227, 0, 0, 0}, 3, 227, 50, WheelObject<3, 7>},
    {"LoadUserEffect", TTarget::WheelBase, {20, 9, 7, 0, 5, 228, 3, 0, 0}, 5, 228, 28, WheelObject<5, 7>},
    {"LoadTelemetry", TTarget::WheelBase, {20, 9, 7, 0, 4, 229, 4, 0, 0}, 4, 229, 16, WheelObject<4, 7>},
    {"LoadGeneralConfig", TTarget::WheelBase, {20, 9, 7, 0, 6, 230, 3, 0, 0}, 6, 230, 6, WheelObject<6>},
    {"LoadShifterFWVersion", TTarget::Shifter, {20, 9, 0, 0, 0, 241, 0, 0, 0}, 0x19, 241, 4, ShifterFirmware},
    {"LoadShifterConfig", TTarget::Shifter, {20, 9, 0, 0, 1, 241, 0, 0, 0}, 0x16, 241, 31, ShifterConfig},
    {"LoadShifterStat", TTarget::Shifter, {20, 9, 0, 0, 1, 241, 0, 0, 0}, 0x16, 241, 31, ShifterConfig},
    {"LoadShifterPos", TTarget::Shifter, {20, 9, 0, 0, 2, 241, 0, 0, 0}, 0x15, 241, 12, ShifterPosition},
};

// Each case's name becomes the name of its test.
INSTANTIATE_TEST_SUITE_P(Reads, RequestTableTest, ::testing::ValuesIn(ReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins the exact first seven reply bytes, where the table only compares payloads.
TEST(RequestTable, FirmwareReplyBytes) {
  EmulatedHidBackend backend;
  const auto wheel = std::make_shared<EmulatedWheelBase>();
  backend.Attach(wheel);
  // Interface 0 takes the read-write open and answers requests, the same as CommandInterface in
  // the tests above.
  const auto connection = backend.Open(wheel->Path(0), true);
  ASSERT_TRUE(connection);
  connection->Write(Report({20, 9, 11, 0, 0, 224, 255, 0, 0}));
  const std::vector<uint8_t> reply = ReadOne(*connection);
  ASSERT_GE(reply.size(), 7u);
  EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 7), (std::vector<uint8_t>{65, 0, 224, 1, 0, 12, 0}));
}

}  // namespace
}  // namespace brevak
