// The debug log's JSON text: the member order of every logged record, the text of float values,
// and whole lines for records built from wire bytes.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <limits>
#include <vector>

#include "wheelbase/uDebugJson.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

// Copies the order into a vector so EXPECT_EQ can compare it with a braced list and print both
// sides on failure.
template <class R>
std::vector<std::string_view> Order() {
  const auto order = JsonMemberOrder<R>();
  return {order.begin(), order.end()};
}

// The key order of the serializer whose text the log keeps, as the device tools have always
// listed it; derived here from the hash of the field names.
TEST(DebugJson, MembersFollowTheKeyTableOrder) {
  using V = std::vector<std::string_view>;
  // The expected lists are the exact key sequences, so adding, renaming or reordering a member
  // fails here.
  EXPECT_EQ(Order<TMotorConfig>(), (V{"PPR", "reverseEncoder", "ffbFreq", "sampleTime", "absEncoder", "Kp", "Ki",
                                      "Kd", "ctrlDirection", "zIndex", "pwmMode", "pwmFreq", "pidMode"}));
  EXPECT_EQ(Order<TWheelBaseConfig>(),
            (V{"sineGain", "reverseForce", "peakGain", "frictionGain", "sawtoothUpGain", "minForce", "qFactor",
               "springGain", "stopForce", "constantGain", "overAllFilter", "enableTelemetryFfb", "sawtoothDownGain",
               "rampGain", "totalForceGain", "frictionFilter", "damperGain", "steeringAngle", "maxForce",
               "damperFilter", "squareGain", "triangleGain", "inertiaFilter", "inertiaGain"}));
  EXPECT_EQ(Order<TUserEffectConfig>(),
            (V{"damperForce", "frictionGain", "enableFriction", "enableDamper", "springGain", "eCoefficent",
               "frictionForce", "inertiaForce", "eOffset", "enableSpring", "damperGain", "enableInertia", "eGain",
               "eSaturation", "springForce", "inertiaGain"}));
  EXPECT_EQ(Order<TPWMReport>(), (V{"period", "mode", "freq"}));
  EXPECT_EQ(Order<TEncoderReport>(), (V{"PPR", "CPR", "CurrentPos", "MaxPos", "zNegativePos", "zPositivePos",
                                        "maxAcceleration", "maxSpeed", "Speed"}));
  EXPECT_EQ(Order<TCalculatedData>(), (V{"stopForce", "totalForceGain", "userForce", "totalForce"}));
  EXPECT_EQ(Order<TFFBReport>(), (V{"sineForce", "damperForce", "triangleForce", "squareForce", "frictionForce",
                                    "sawDownForce", "inertiaForce", "rampForce", "totalForce", "sawUpForce",
                                    "constantForce", "springForce"}));
}

struct FloatCase {
  const char* name;
  double value;
  const char* text;
};

class DebugJsonFloat : public testing::TestWithParam<FloatCase> {};

// Each case compares the whole text, so any extra digit, sign or exponent form fails.
TEST_P(DebugJsonFloat, WritesFifteenDigitsAndSwitchesNotationOnTheRoundedValue) {
  EXPECT_EQ(JsonFloatText(GetParam().value), GetParam().text);
}

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, DebugJsonFloat,
    testing::Values(
        // Single-precision values as the records carry them, widened.
        FloatCase{"FloatPointOne", 0.1f, "0.100000001490116"},
        FloatCase{"FloatQ", 0.7071f, "0.707099974155426"},
        FloatCase{"Whole", 30.0f, "30"},
        FloatCase{"NegativeHalf", -1.5f, "-1.5"},
        FloatCase{"FloatJustBelowTenThousandth", 0.0001f, "9.99999974737875E-5"},
        FloatCase{"FloatE15StaysPlain", 1e15f, "999999986991104"},
        FloatCase{"FloatHuge", 123456789012345678.0f, "1.23456790519087E17"},
        FloatCase{"NegativeTiny", -2.5e-7f, "-2.49999999368811E-7"},
        FloatCase{"Denormal", std::numeric_limits<float>::denorm_min(), "1.40129846432482E-45"},
        // The switch works on the value rounded to 15 digits.
        FloatCase{"TenThousandthIsPlain", 0.0001, "0.0001"},
        FloatCase{"RoundsUpToE15", 999999999999999.9, "1E15"},
        FloatCase{"E15", 1e15, "1E15"},
        FloatCase{"LargestPlain", 123456789012345.0, "123456789012345"},
        FloatCase{"Zero", 0.0, "0"},
        FloatCase{"NegativeZero", -0.0, "0"},
        FloatCase{"Nan", Nan, "NAN"},
        FloatCase{"Infinity", Inf, "INF"},
        FloatCase{"NegativeInfinity", -Inf, "-INF"}),
    [](const testing::TestParamInfo<FloatCase>& info) { return std::string(info.param.name); });

// The quick way to the 15 digits must give the standard library's exact text for every value: all
// float exponents with random mantissas, random doubles, and the numbers next to 10^n.
TEST(DebugJson, QuickFloatTextAgreesWithTheExactConversion) {
  // A fixed seed gives every run the same values, so a failure repeats.
  std::mt19937_64 random(20261212);
  // An ASSERT inside the lambda returns only from the lambda, so the loops go on; hexfloat prints
  // the failing value's exact bits.
  const auto check = [](double value) {
    std::string exact;
    detail::AppendJsonFloatExact(exact, value);
    ASSERT_EQ(JsonFloatText(value), exact) << std::hexfloat << value;
  };
  // Exponents 0 to 254 cover denormals and every finite float; the mask keeps a random sign and
  // mantissa and clears the exponent bits before the loop's own exponent is put in, and both zeros
  // are skipped.
  for (uint32_t exponent = 0; exponent < 255; ++exponent)
    for (int i = 0; i < 2000; ++i) {
      const uint32_t bits = (exponent << 23) | uint32_t(random() & 0x807FFFFF);
      if ((bits & 0x7FFFFFFF) != 0) check(std::bit_cast<float>(bits));
    }
  for (int i = 0; i < 200000; ++i) {
    // Random 64-bit patterns as doubles reach every double exponent; infinities, NaNs and zeros
    // are skipped.
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value) && value != 0) check(value);
  }
  // Powers of ten across the float range, in double and in float precision, each with its
  // neighbours below and above, are where 15-digit rounding and the notation switch lie closest to
  // an edge.
  for (int n = -45; n <= 38; ++n)
    for (const double p : {std::pow(10.0, n), double(std::pow(10.0f, float(n)))})
      for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), double(std::nextafter(float(p), 0.0f))})
        if (v != 0 && std::isfinite(v)) check(v);
}

TEST(DebugJson, PwmReportLine) {
  TPWMReport pwm;
  pwm.mode = 1;
  pwm.freq = 16800;
  pwm.period = -3;
  // Members come in key-table order with no spaces, and the negative period prints as a plain
  // signed integer.
  EXPECT_EQ(DebugJson(pwm), R"({"period":-3,"mode":1,"freq":16800})");
}

TEST(DebugJson, MotorConfigFromTheWire) {
  // PPR 4294967295 is written as a signed 32-bit number; a Boolean byte of 2 is true.
  std::vector<uint8_t> wire(TMotorConfig::Size, 0);
  // Per the expected text: byte 0 is pwmMode, 1..2 pwmFreq, 3 absEncoder, 6 PPR, 12, 16 and 20 the
  // floats Kp, Ki and Kd, 24 sampleTime and 28 ffbFreq; all other bytes stay zero, giving false or
  // 0.
  wire[0] = 1;
  le::Put<uint16_t>(wire, 1, 16800);
  wire[3] = 2;
  le::Put<uint32_t>(wire, 6, 4294967295u);
  le::Put<float>(wire, 12, 30.0f);
  // A NaN on the wire comes out as the bare word NAN, as JsonFloatText writes it.
  le::Put<float>(wire, 16, std::nanf(""));
  le::Put<float>(wire, 20, 0.1f);
  // 2147483648 read as a signed 32-bit number is -2147483648.
  le::Put<uint32_t>(wire, 24, 2147483648u);
  le::Put<uint16_t>(wire, 28, 2500);
  EXPECT_EQ(DebugJson(TMotorConfig::Decode(wire)),
            R"({"PPR":-1,"reverseEncoder":false,"ffbFreq":2500,"sampleTime":-2147483648,"absEncoder":true,)"
            R"("Kp":30,"Ki":NAN,"Kd":0.100000001490116,"ctrlDirection":0,"zIndex":false,"pwmMode":1,)"
            R"("pwmFreq":16800,"pidMode":0})");
}

TEST(DebugJson, WheelBaseConfigStartsWithSineGain) {
  TWheelBaseConfig c;
  c.qFactor = 0.7071f;
  c.sineGain = 10000;
  c.reverseForce = true;
  const std::string text = DebugJson(c);
  // rfind with position 0 is a starts-with test; peakGain, left unset, prints as 0.
  EXPECT_EQ(text.rfind(R"({"sineGain":10000,"reverseForce":true,"peakGain":0,)", 0), 0u) << text;
  EXPECT_NE(text.find(R"(,"qFactor":0.707099974155426,)"), std::string::npos) << text;
  // No space anywhere in the whole line.
  EXPECT_EQ(text.find(' '), std::string::npos);
}

}  // namespace
}  // namespace brevak
