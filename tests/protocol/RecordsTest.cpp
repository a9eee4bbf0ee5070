// Wire layout of the payload records: every field at its byte offset with its width, little-endian,
// and Decode/Encode as exact inverses that never read past the body.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

using Bytes = std::vector<uint8_t>;

// The array overload turns Encode()'s fixed-size output into a vector, so it compares directly
// with vectors built by hand.
template <size_t N>
Bytes ToBytes(const std::array<uint8_t, N>& a) {
  return {a.begin(), a.end()};
}

// A value whose wire bytes are 01 02 03 ... (as many as the field is wide), so a misplaced
// field, a wrong width and a wrong byte order all show.
template <class V>
V Pattern() {
  // Byte-array fields such as TFirmwareVersion::parts or TShifterConfig::reserved get 1, 2, 3… in
  // each element, so an 8-byte field reads 01 through 08.
  if constexpr (detail::IsByteArray<V>::value) {
    V bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i + 1);
    return bytes;
  } else if constexpr (std::is_same_v<V, bool>) {
    // A bool encodes as a single byte 1, which is exactly the pattern for a 1-byte field.
    return true;
  } else if constexpr (std::is_same_v<V, float>) {
    // Encoded little-endian, the bit pattern 0x04030201 comes out as 01 02 03 04, the same as a
    // 4-byte integer field.
    return std::bit_cast<float>(uint32_t{0x04030201});
  } else {
    // The conversion truncates to the field's width, so a 2-byte field gets 0x0201, written 01 02,
    // and a 1-byte field gets 0x01.
    return static_cast<V>(uint32_t{0x04030201});
  }
}

// The record with one named field (or every field, for an empty name) set to its pattern.
template <class R>
R WithPattern(std::string_view field, bool* found = nullptr) {
  // Starts from an all-zero record, so every field not chosen encodes as zeros.
  R record{};
  // VisitFields is used here as a setter: the lambda returns the value the field should take,
  // which is its own value when the field is not the target and the pattern when it is.
  record.VisitFields([&]<class V>(std::string_view name, V value) {
    // An empty name matches every field; the typed tests below rely on that to fill the whole
    // record.
    if (!field.empty() && name != field) return value;
    // Lets the caller notice a table entry whose name VisitFields never reports, which would
    // otherwise pass by encoding all zeros.
    if (found) *found = true;
    return Pattern<V>();
  });
  return record;
}

// One row of the layout table: the wire position it claims, the packed struct's real position, and
// type-erased encode and decode helpers, so a single non-template table can cover all record
// types.
struct FieldCase {
  std::string_view record, field;
  size_t offset, width;              // as the wire format lays it out
  size_t structOffset, structWidth;  // as the packed struct declares it
  size_t recordSize;
  // Points at EncodeWithPattern<R> for the row's record type.
  Bytes (*encodeWithPattern)(std::string_view field, bool* found);
  // Points at Reencode<R>: decode the body, then encode it again.
  Bytes (*reencode)(const Bytes& body);
};

template <class R>
Bytes EncodeWithPattern(std::string_view field, bool* found) {
  // Encodes the record with only the named field set, for comparison against the expected byte
  // image.
  return ToBytes(WithPattern<R>(field, found).Encode());
}
template <class R>
Bytes Reencode(const Bytes& body) {
  // Decoding and re-encoding must give back the same bytes, whatever they are.
  return ToBytes(R::Decode(body).Encode());
}

// Stringizes the type and field names, and pairs the wire offset and width written in the table
// with offsetof, sizeof and T::Size taken from the struct itself.
#define FIELD(T, f, off, w)                                                                 \
  FieldCase {                                                                               \
    #T, #f, off, w, offsetof(T, f), sizeof(T::f), T::Size, &EncodeWithPattern<T>, &Reencode<T> \
  }

// Within each record the rows must tile its bytes with no gap or overlap, which
// CoversEveryRecordByteOnce checks; order inside the table does not matter.
const FieldCase kFields[] = {
    FIELD(TFirmwareVersion, parts, 0, 4),

    FIELD(TJoystickConfig, xAxisMin, 0, 4), FIELD(TJoystickConfig, xAxisMax, 4, 4),
    FIELD(TJoystickConfig, yAxisMin, 8, 4), FIELD(TJoystickConfig, yAxisMax, 12, 4),
    FIELD(TJoystickConfig, zAxisMin, 16, 4), FIELD(TJoystickConfig, zAxisMax, 20, 4),
    FIELD(TJoystickConfig, rxAxisMin, 24, 4), FIELD(TJoystickConfig, rxAxisMax, 28, 4),
    FIELD(TJoystickConfig, ryAxisMin, 32, 4), FIELD(TJoystickConfig, ryAxisMax, 36, 4),
    FIELD(TJoystickConfig, rzAxisMin, 40, 4), FIELD(TJoystickConfig, rzAxisMax, 44, 4),

    FIELD(TMotorConfig, pwmMode, 0, 1), FIELD(TMotorConfig, pwmFreq, 1, 2),
    FIELD(TMotorConfig, absEncoder, 3, 1), FIELD(TMotorConfig, zIndex, 4, 1),
    FIELD(TMotorConfig, reverseEncoder, 5, 1), FIELD(TMotorConfig, PPR, 6, 4),
    FIELD(TMotorConfig, pidMode, 10, 1), FIELD(TMotorConfig, ctrlDirection, 11, 1),
    FIELD(TMotorConfig, Kp, 12, 4), FIELD(TMotorConfig, Ki, 16, 4), FIELD(TMotorConfig, Kd, 20, 4),
    FIELD(TMotorConfig, sampleTime, 24, 4), FIELD(TMotorConfig, ffbFreq, 28, 2),

    FIELD(TWheelBaseConfig, qFactor, 0, 4), FIELD(TWheelBaseConfig, peakGain, 4, 4),
    FIELD(TWheelBaseConfig, steeringAngle, 8, 2), FIELD(TWheelBaseConfig, stopForce, 10, 2),
    FIELD(TWheelBaseConfig, minForce, 12, 2), FIELD(TWheelBaseConfig, overAllFilter, 14, 2),
    FIELD(TWheelBaseConfig, damperFilter, 16, 2), FIELD(TWheelBaseConfig, inertiaFilter, 18, 2),
    FIELD(TWheelBaseConfig, frictionFilter, 20, 2), FIELD(TWheelBaseConfig, totalForceGain, 22, 2),
    FIELD(TWheelBaseConfig, constantGain, 24, 2), FIELD(TWheelBaseConfig, rampGain, 26, 2),
    FIELD(TWheelBaseConfig, squareGain, 28, 2), FIELD(TWheelBaseConfig, sineGain, 30, 2),
    FIELD(TWheelBaseConfig, triangleGain, 32, 2), FIELD(TWheelBaseConfig, sawtoothUpGain, 34, 2),
    FIELD(TWheelBaseConfig, sawtoothDownGain, 36, 2), FIELD(TWheelBaseConfig, springGain, 38, 2),
    FIELD(TWheelBaseConfig, damperGain, 40, 2), FIELD(TWheelBaseConfig, inertiaGain, 42, 2),
    FIELD(TWheelBaseConfig, frictionGain, 44, 2), FIELD(TWheelBaseConfig, enableTelemetryFfb, 46, 1),
    FIELD(TWheelBaseConfig, maxForce, 47, 2), FIELD(TWheelBaseConfig, reverseForce, 49, 1),

    FIELD(TUserEffectConfig, damperForce, 0, 2), FIELD(TUserEffectConfig, damperGain, 2, 2),
    FIELD(TUserEffectConfig, frictionForce, 4, 2), FIELD(TUserEffectConfig, frictionGain, 6, 2),
    FIELD(TUserEffectConfig, inertiaForce, 8, 2), FIELD(TUserEffectConfig, inertiaGain, 10, 2),
    FIELD(TUserEffectConfig, springForce, 12, 2), FIELD(TUserEffectConfig, springGain, 14, 2),
    FIELD(TUserEffectConfig, eOffset, 16, 2), FIELD(TUserEffectConfig, eGain, 18, 2),
    FIELD(TUserEffectConfig, eSaturation, 20, 2), FIELD(TUserEffectConfig, eCoefficent, 22, 2),
    FIELD(TUserEffectConfig, enableDamper, 24, 1), FIELD(TUserEffectConfig, enableInertia, 25, 1),
    FIELD(TUserEffectConfig, enableFriction, 26, 1), FIELD(TUserEffectConfig, enableSpring, 27, 1),

    FIELD(TGeneralConfig, forceMultiplier, 0, 4), FIELD(TGeneralConfig, enableEncoderPosFix, 4, 1),
    FIELD(TGeneralConfig, enableDebug, 5, 1),

    FIELD(TEncoderReport, CurrentPos, 0, 4), FIELD(TEncoderReport, MaxPos, 4, 4),
    FIELD(TEncoderReport, Speed, 8, 4), FIELD(TEncoderReport, maxSpeed, 12, 4),
    FIELD(TEncoderReport, maxAcceleration, 16, 4), FIELD(TEncoderReport, zPositivePos, 20, 4),
    FIELD(TEncoderReport, zNegativePos, 24, 4), FIELD(TEncoderReport, PPR, 28, 4),
    FIELD(TEncoderReport, CPR, 32, 4),

    FIELD(TPWMReport, mode, 0, 1), FIELD(TPWMReport, freq, 1, 2), FIELD(TPWMReport, period, 3, 2),

    FIELD(TCalculatedData, totalForce, 0, 4), FIELD(TCalculatedData, stopForce, 4, 4),
    FIELD(TCalculatedData, totalForceGain, 8, 4), FIELD(TCalculatedData, userForce, 12, 4),

    FIELD(TBiquadReport, filter, 0, 1), FIELD(TBiquadReport, unused1, 1, 4),
    FIELD(TBiquadReport, a0, 5, 4), FIELD(TBiquadReport, a1, 9, 4), FIELD(TBiquadReport, a2, 13, 4),
    FIELD(TBiquadReport, b1, 17, 4), FIELD(TBiquadReport, b2, 21, 4), FIELD(TBiquadReport, Fc, 25, 4),
    FIELD(TBiquadReport, Q, 29, 4), FIELD(TBiquadReport, unused2, 33, 4),
    FIELD(TBiquadReport, z1, 37, 4), FIELD(TBiquadReport, z2, 41, 4),

    FIELD(TFFBReport, constantForce, 0, 4), FIELD(TFFBReport, rampForce, 4, 4),
    FIELD(TFFBReport, springForce, 8, 4), FIELD(TFFBReport, damperForce, 12, 4),
    FIELD(TFFBReport, inertiaForce, 16, 4), FIELD(TFFBReport, frictionForce, 20, 4),
    FIELD(TFFBReport, squareForce, 24, 4), FIELD(TFFBReport, triangleForce, 28, 4),
    FIELD(TFFBReport, sineForce, 32, 4), FIELD(TFFBReport, sawUpForce, 36, 4),
    FIELD(TFFBReport, sawDownForce, 40, 4), FIELD(TFFBReport, totalForce, 44, 4),

    FIELD(TJoystickReport, unused, 0, 4), FIELD(TJoystickReport, x, 4, 4),
    FIELD(TJoystickReport, y, 8, 4), FIELD(TJoystickReport, z, 12, 4),
    FIELD(TJoystickReport, rx, 16, 4), FIELD(TJoystickReport, ry, 20, 4),
    FIELD(TJoystickReport, rz, 24, 4),

    FIELD(TShifterConfig, shifterType, 0, 1), FIELD(TShifterConfig, lineX1, 1, 2),
    FIELD(TShifterConfig, lineX2, 3, 2), FIELD(TShifterConfig, lineX3, 5, 2),
    FIELD(TShifterConfig, lineY1, 7, 2), FIELD(TShifterConfig, lineY2, 9, 2),
    FIELD(TShifterConfig, enableLED, 11, 1), FIELD(TShifterConfig, ledEffects, 12, 4),
    FIELD(TShifterConfig, analogMode, 16, 1), FIELD(TShifterConfig, reserved, 17, 8),
    FIELD(TShifterConfig, inversionMode, 25, 1), FIELD(TShifterConfig, filterFactor, 26, 1),
    FIELD(TShifterConfig, fadeColor, 27, 4),

    FIELD(TShifterPosReport, posX, 0, 2), FIELD(TShifterPosReport, posY, 2, 2),
    FIELD(TShifterPosReport, xMin, 4, 2), FIELD(TShifterPosReport, xMax, 6, 2),
    FIELD(TShifterPosReport, yMin, 8, 2), FIELD(TShifterPosReport, yMax, 10, 2),
};
#undef FIELD

// Names a failing case by record, field and wire position, for example TPWMReport.freq @1/2.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.record << "." << c.field << " @" << c.offset << "/" << c.width;
}

class FieldLayout : public ::testing::TestWithParam<FieldCase> {};

// Checks each field three ways: the struct's own layout, the encoder's output, and the round trip
// through the decoder.
TEST_P(FieldLayout, StructAndEncodingPlaceTheFieldAtItsOffset) {
  const FieldCase& c = GetParam();
  // The packed struct must place the field at the same offset and width as the wire format.
  EXPECT_EQ(c.structOffset, c.offset);
  EXPECT_EQ(c.structWidth, c.width);

  bool found = false;
  const Bytes bytes = c.encodeWithPattern(c.field, &found);
  ASSERT_TRUE(found) << "no field named " << c.field << " in the field list";
  Bytes expected(c.recordSize, 0);
  // Example: TWheelBaseConfig::maxForce at 47/2 expects 50 zero bytes except byte 47 = 1 and byte
  // 48 = 2.
  for (size_t i = 0; i < c.width; ++i) expected[c.offset + i] = uint8_t(i + 1);
  EXPECT_EQ(bytes, expected);
  // The decoder has to read the field back from the same offset and width the encoder used.
  EXPECT_EQ(c.reencode(bytes), bytes);
}

INSTANTIATE_TEST_SUITE_P(Records, FieldLayout, ::testing::ValuesIn(kFields),
                         [](const auto& info) {
                           // Test names come out like TMotorConfig_PPR, joined by an underscore
                           // because gtest allows only letters, digits and underscores.
                           return std::string(info.param.record) + "_" + std::string(info.param.field);
                         });

// The table above must describe every byte of every record exactly once, or a field could be
// missing from it unnoticed.
TEST(FieldLayoutTable, CoversEveryRecordByteOnce) {
  // Rows are grouped by their stringized record name; the string_views point at string literals
  // and stay valid for the whole program.
  std::map<std::string_view, std::vector<const FieldCase*>> byRecord;
  for (const FieldCase& c : kFields) byRecord[c.record].push_back(&c);
  // 14 is the number of record types, the same list that AllRecords names below.
  EXPECT_EQ(byRecord.size(), 14u);
  for (auto& [record, fields] : byRecord) {
    // Sorting by offset lets one pass walk each record from byte 0 to its end.
    std::sort(fields.begin(), fields.end(),
              [](const FieldCase* a, const FieldCase* b) { return a->offset < b->offset; });
    size_t next = 0;
    for (const FieldCase* c : fields) {
      // Each field has to start where the previous one ended. For TPWMReport, next goes 0 → 1 → 3
      // → 5, and 5 must then equal its Size.
      EXPECT_EQ(c->offset, next) << record << "." << c->field;
      next = c->offset + c->width;
    }
    // All rows of a record carry the same recordSize, so the first row stands for them all.
    EXPECT_EQ(next, fields.front()->recordSize) << record;
  }
}

// Fixture for the typed tests below, which run once per type in AllRecords.
template <class R>
class RecordCoding : public ::testing::Test {};

using AllRecords =
    ::testing::Types<TFirmwareVersion, TJoystickConfig, TMotorConfig, TWheelBaseConfig, TUserEffectConfig,
                     TGeneralConfig, TEncoderReport, TPWMReport, TCalculatedData, TBiquadReport, TFFBReport,
                     TJoystickReport, TShifterConfig, TShifterPosReport>;
TYPED_TEST_SUITE(RecordCoding, AllRecords);

// With every field set to its pattern, each encoded byte is 1 or greater.
TYPED_TEST(RecordCoding, RoundTripsEveryField) {
  const TypeParam record = WithPattern<TypeParam>("");
  const auto bytes = record.Encode();
  // The encoded size equals sizeof of the packed struct, so the struct holds no padding bytes.
  EXPECT_EQ(bytes.size(), sizeof(TypeParam));
  // A zero byte would be one that no field writes, since every pattern byte is nonzero.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 0) << "a byte no field writes";
  EXPECT_EQ(TypeParam::Decode(bytes), record);
}

// A body cut after k bytes keeps those k bytes and reads the rest as zeros, even inside a field;
// bytes past the record are ignored.
TYPED_TEST(RecordCoding, ShortBodyReadsZeroPaddedAndLongBodyIsCut) {
  // The full pattern image. For TPWMReport it is 01 01 02 01 02.
  const Bytes full = ToBytes(WithPattern<TypeParam>("").Encode());
  // k runs from 0, an empty body that must decode to the all-zero record, up to the full size. For
  // TPWMReport, k = 2 keeps only freq's low byte, giving 01 01 00 00 00.
  for (size_t k = 0; k <= full.size(); ++k) {
    Bytes expected(full.begin(), full.begin() + k);
    expected.resize(full.size(), 0);
    EXPECT_EQ(ToBytes(TypeParam::Decode(std::span(full).first(k)).Encode()), expected) << "k=" << k;
  }
  Bytes longer = full;
  // Seven 0xEE bytes appended after the record must not change what is decoded.
  longer.insert(longer.end(), 7, 0xEE);
  EXPECT_EQ(ToBytes(TypeParam::Decode(longer).Encode()), full);
}

// Offset 47 is odd, so in the packed struct this 2-byte field starts on an unaligned address.
TEST(WheelBaseConfig, MaxForceSitsAtTheOddOffset47) {
  TWheelBaseConfig config{};
  config.maxForce = 0x1234;
  const auto bytes = config.Encode();
  // Low byte first: 0x34 at 47, then 0x12 at 48.
  EXPECT_EQ(bytes[47], 0x34);
  EXPECT_EQ(bytes[48], 0x12);
  // Fields are copied out: EXPECT_EQ takes references, and a packed field may be misaligned.
  EXPECT_EQ(uint16_t(TWheelBaseConfig::Decode(bytes).maxForce), 0x1234);
}

TEST(WheelBaseConfig, AnyNonZeroBooleanByteReadsTrueAndIsWrittenAsOne) {
  // Bytes 46 and 49 are the two boolean fields, and maxForce sits between them at 47 and 48.
  Bytes body(TWheelBaseConfig::Size, 0);
  // 0x02 and 0x80 are neither 0 nor 1, so this checks that the decoder tests for nonzero rather
  // than for 1.
  body[46] = 0x02;
  body[49] = 0x80;
  const TWheelBaseConfig config = TWheelBaseConfig::Decode(body);
  EXPECT_TRUE(config.enableTelemetryFfb);
  EXPECT_TRUE(config.reverseForce);
  // The boolean bytes must not spill into maxForce, which stays 0.
  EXPECT_EQ(uint16_t(config.maxForce), 0);
  const auto bytes = config.Encode();
  // Re-encoding turns any true back into a plain 1.
  EXPECT_EQ(bytes[46], 1);
  EXPECT_EQ(bytes[49], 1);
}

TEST(WheelBaseConfig, FloatsTravelAsIeeeSingleLittleEndian) {
  TWheelBaseConfig config{};
  config.qFactor = 0.7071f;  // 0x3F350481
  const auto bytes = config.Encode();
  // qFactor sits at offset 0, and the IEEE single's four bytes appear lowest first.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x81, 0x04, 0x35, 0x3F}));
}

TEST(SignedFields, KeepTheirSign) {
  TPWMReport pwm{};
  // period sits at offset 3, width 2, so -2, which is 0xFFFE as 16 bits, is written FE FF into
  // bytes 3 and 4.
  pwm.period = -2;
  EXPECT_EQ(ToBytes(pwm.Encode()), (Bytes{0, 0, 0, 0xFE, 0xFF}));
  EXPECT_EQ(int16_t(TPWMReport::Decode(pwm.Encode()).period), -2);

  // Bytes 0–3 fill the unused field and are ignored; x at offset 4 reads 0xFFFE7960, which is
  // -100000 in two's complement. The body ends there, so y onward decode as zero.
  const Bytes body{9, 9, 9, 9, 0x60, 0x79, 0xFE, 0xFF};  // x = -100000
  EXPECT_EQ(int32_t(TJoystickReport::Decode(body).x), -100000);
}

TEST(ShifterConfig, LedEffectsMaskEncodesLittleEndianAtOffset12) {
  TShifterConfig config{};
  config.ledEffects = 0x80400000;  // "Halloween Eyes" and "Strobe"
  const auto bytes = config.Encode();
  // 0x80400000 lands as 00 00 40 80 in bytes 12 to 15.
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 16), (Bytes{0x00, 0x00, 0x40, 0x80}));
}

TEST(FirmwareVersion, ShowsPartsInOrderJoinedByDots) {
  const Bytes body{1, 2, 3, 4};
  // ToString joins the four parts in byte order, separated by dots.
  EXPECT_EQ(TFirmwareVersion::Decode(body).ToString(), "1.2.3.4");
  // The 3-byte body leaves the fourth part at zero, so it prints as 0.
  EXPECT_EQ(TFirmwareVersion::Decode(Bytes{255, 0, 10}).ToString(), "255.0.10.0");
}

}  // namespace
}  // namespace brevak
