// The command packet frame: what the senders build and what the device side accepts.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "wheelbase/uPacket.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies a byte span into a vector so gtest can compare it with a brace-listed expectation and
// print both on failure.
Bytes ToBytes(std::span<const uint8_t> view) { return {view.begin(), view.end()}; }

TEST(MakePacket, ReadRequestIsNineBytesEndingInTwoZeros) {
  // A frame with no payload: report id 20, total length 9, slot 11, operation Read and type
  // FirmwareVersion (both 0 here), the last two arguments 224 and 255 as bytes 5 and 6, then
  // payload length 0 and a checksum byte of 0.
  const TPacket firmware = MakePacket(11, TOperation::Read, ObjectType::FirmwareVersion, 224, 255);
  EXPECT_EQ(ToBytes(firmware.View()), (Bytes{20, 9, 11, 0, 0, 224, 255, 0, 0}));
  // Every byte past the frame length, up to the buffer's full size, must stay zero padding.
  for (size_t i = 9; i < firmware.bytes.size(); ++i) EXPECT_EQ(firmware.bytes[i], 0) << i;
}

TEST(MakeWritePacket, WheelbaseWriteCarriesTheRecordAndItsChecksum) {
  TWheelBaseConfig config{};
  config.qFactor = 0.7071f;  // first byte 0x81
  config.maxForce = 10000;
  const auto record = config.Encode();
  const TPacket p = MakeWritePacket(6, TOperation::Write, ObjectType::WheelBaseConfig, 0, record);

  // 59 = 8 header bytes + the 50-byte record + 1 checksum byte.
  ASSERT_EQ(p.length, 59);
  // Byte 3 carries Write as 1, byte 4 the type as 3, and byte 7 the payload length 50.
  EXPECT_EQ(ToBytes(p.View().first(8)), (Bytes{20, 59, 6, 1, 3, 0, 0, 50}));
  EXPECT_EQ(ToBytes(p.View().subspan(8, 50)), ToBytes(record));
  // The checksum is the byte right after the payload, and it comes from the payload's first byte,
  // 0x81.
  EXPECT_EQ(p.bytes[58], 0x81 ^ 0x69);
  for (size_t i = 59; i < p.bytes.size(); ++i) EXPECT_EQ(p.bytes[i], 0) << i;
}

TEST(MakeWritePacket, SequentialShifterConfigGetsChecksum0x68) {
  TShifterConfig config{};
  config.shifterType = 1;
  // The type is given as a raw 0 and the index as 6, so a record can be written under a type
  // number with no enum name.
  const TPacket p = MakeWritePacket(6, TOperation::Write, 0, 6, config.Encode());
  ASSERT_EQ(p.length, 40);
  // TShifterConfig encodes to 31 bytes, so byte 7 is 31 and the frame is 9 + 31 = 40 bytes long,
  // with the checksum in byte 39.
  EXPECT_EQ(p.bytes[7], 31);
  EXPECT_EQ(p.bytes[39], 0x68);
}

TEST(ParsePacket, ReadsBackWhatTheSenderBuilt) {
  TUserEffectConfig effects{};
  effects.damperForce = 0xBEEF;
  const auto record = effects.Encode();
  const TPacket p = MakeWritePacket(7, TOperation::Write, ObjectType::UserEffectConfig, 3, record);

  // The device sees the whole 64-byte output report, padding included.
  const auto parsed = ParsePacket(p.bytes);
  // Parsing the padded 64-byte buffer works only if the parser sizes the frame from its length
  // byte rather than from the buffer.
  ASSERT_TRUE(parsed.has_value());
  // 37 = 9 header and checksum bytes + the 28-byte effects record.
  EXPECT_EQ(parsed->length, 37);
  EXPECT_EQ(parsed->slot, 7);
  EXPECT_EQ(parsed->operation, TOperation::Write);
  EXPECT_EQ(parsed->type, ObjectType::UserEffectConfig);
  EXPECT_EQ(parsed->index, 3);
  EXPECT_EQ(ToBytes(parsed->payload), ToBytes(record));
  // damperForce sits at offset 0, little-endian, so 0xBEEF puts 0xEF first in the payload, and the
  // checksum is built from it.
  EXPECT_EQ(parsed->checksum, PacketChecksum(0xEF));
  EXPECT_EQ(TUserEffectConfig::Decode(parsed->payload), effects);

  // View() spans only the frame's 9 bytes, so this parse sees no padding at all.
  const auto ack = ParsePacket(MakePacket(6, TOperation::Ack, 0x90, 224, 0x90).View());
  ASSERT_TRUE(ack.has_value());
  EXPECT_EQ(ack->operation, TOperation::Ack);
  EXPECT_EQ(ack->id, 224);
  EXPECT_TRUE(ack->payload.empty());
}

// One report that breaks a single framing rule, with a description that gtest prints.
struct MalformedCase {
  const char* what;
  Bytes report;
};

class ParsePacketRejects : public ::testing::TestWithParam<MalformedCase> {};
// gtest finds this overload by lookup, so a failing case shows its description instead of a raw
// byte dump.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.what; }

TEST_P(ParsePacketRejects, MalformedReport) {
  EXPECT_FALSE(ParsePacket(GetParam().report).has_value()) << GetParam().what;
}

// Worked cases: length 12 claims three bytes more than the 9-byte header and checksum plus the
// 3-byte payload, but the buffer holds only 11; length 9 leaves room for no payload while byte 7
// says 1; a payload length of 250 reaches far past any report.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParsePacketRejects,
    ::testing::Values(MalformedCase{"empty", {}},
                      MalformedCase{"shorter than a header and checksum", {20, 9, 0, 0, 0, 0, 0, 0}},
                      MalformedCase{"wrong report id", {65, 9, 0, 0, 0, 0, 0, 0, 0}},
                      MalformedCase{"length byte below 9", {20, 8, 0, 0, 0, 0, 0, 0, 0}},
                      MalformedCase{"length byte past the report", {20, 12, 0, 0, 0, 0, 0, 3, 1, 2, 3}},
                      MalformedCase{"payload length disagrees with length", {20, 9, 0, 1, 3, 0, 0, 1, 0}},
                      MalformedCase{"payload length past the report", {20, 9, 0, 1, 3, 0, 0, 250, 0}}));

}  // namespace
}  // namespace brevak
