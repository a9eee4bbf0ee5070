// map (truncating linear rescale), constrain (clamp, lo last) and the packet checksum.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "wheelbase/uFunctions.h"

namespace brevak {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct MapCase {
  int32_t x, inMin, inMax, outMin, outMax, expected;
};

const MapCase kMapCases[] = {
    // joystick X onto a 900 degree wheel: truncated toward zero on both sides of the centre
    {1, -100000, 100000, 450, -450, 0},
    {-1, -100000, 100000, 450, -450, 0},
    {100000, -100000, 100000, 450, -450, -450},
    {-100000, -100000, 100000, 450, -450, 450},
    {100000, -100000, 100000, 540, -540, -540},  // the largest product, 216,000,000
    // shifter device units <-> grid pixels
    {4095, 0, 4095, 0, 255, 255},
    {2048, 0, 4095, 0, 255, 127},
    {0, 0, 4095, 0, 255, 0},
    {255, 0, 255, 0, 4095, 4095},
    {127, 0, 255, 0, 4095, 2039},
    // out of the callers' ranges: the product wraps as 32-bit arithmetic, the result saturates,
    // an empty input range gives outMin
    {65536, 0, 1, 0, 65536, 0},
    {1, 0, 1, -1, kMax, kMin},
    {5, 3, 3, 7, 100, 7},
};

class Map : public ::testing::TestWithParam<MapCase> {};
void PrintTo(const MapCase& c, std::ostream* os) {
  *os << "map(" << c.x << ", " << c.inMin << ", " << c.inMax << ", " << c.outMin << ", " << c.outMax << ")";
}

TEST_P(Map, RescalesAndTruncatesTowardZero) {
  const MapCase& c = GetParam();
  EXPECT_EQ(map(c.x, c.inMin, c.inMax, c.outMin, c.outMax), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Map, ::testing::ValuesIn(kMapCases));

struct ConstrainCase {
  int32_t x, lo, hi, expected;
};

const ConstrainCase kConstrainCases[] = {
    {15, 10, 20, 15}, {10, 10, 20, 10}, {25, 10, 20, 20}, {20, 10, 20, 20}, {-5, 10, 20, 10},
    {5, 10, 0, 10},  // lo > hi: lo wins, whatever x is
    {15, 10, 0, 10},
    {kMin, kMin, kMax, kMin},
};

class Constrain : public ::testing::TestWithParam<ConstrainCase> {};
void PrintTo(const ConstrainCase& c, std::ostream* os) {
  *os << "constrain(" << c.x << ", " << c.lo << ", " << c.hi << ")";
}

TEST_P(Constrain, ClampsWithLoWinning) {
  const ConstrainCase& c = GetParam();
  EXPECT_EQ(constrain(c.x, c.lo, c.hi), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Constrain, ::testing::ValuesIn(kConstrainCases));

TEST(PacketChecksum, IsTheFirstPayloadByteXor0x69) {
  EXPECT_EQ(PacketChecksum(0x00), 0x69);
  EXPECT_EQ(PacketChecksum(0x69), 0x00);
  EXPECT_EQ(PacketChecksum(0x01), 0x68);
  EXPECT_EQ(PacketChecksum(0xFF), 0x96);
}

}  // namespace
}  // namespace brevak
