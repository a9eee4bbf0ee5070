// The code tables behind the hardware combo boxes and the bit helpers of the LED effect mask.

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

// apply wraps each function as int(int), so functions with different argument and result types
// share one table; function is used only in messages.
struct CodeCase {
  const char* function;
  int (*apply)(int);
  int input, expected;
};

// Each function is tried on listed items and on inputs past both ends of its table. A bad index
// gives a fixed default: IndexToPwmFreq gives 16800 (item 0's) for 9, -1 and INT_MIN,
// IndexToFfbFreq gives 2500 (item 7's) for -1, IndexToPwmMode gives 0. An unlisted frequency maps
// to a default index: 12345 to 0, 1234 to 3.
const CodeCase kCodeCases[] = {
    {"IndexToPwmFreq", [](int i) { return int(IndexToPwmFreq(i)); }, 0, 16800},
    {"IndexToPwmFreq", [](int i) { return int(IndexToPwmFreq(i)); }, 4, 3360},
    {"IndexToPwmFreq", [](int i) { return int(IndexToPwmFreq(i)); }, 8, 250},
    {"IndexToPwmFreq", [](int i) { return int(IndexToPwmFreq(i)); }, 9, 16800},
    {"IndexToPwmFreq", [](int i) { return int(IndexToPwmFreq(i)); }, -1, 16800},
    {"IndexToPwmFreq", [](int i) { return int(IndexToPwmFreq(i)); }, INT_MIN, 16800},
    {"PwmFreqToIndex", [](int f) { return PwmFreqToIndex(uint16_t(f)); }, 250, 8},
    {"PwmFreqToIndex", [](int f) { return PwmFreqToIndex(uint16_t(f)); }, 3360, 4},
    {"PwmFreqToIndex", [](int f) { return PwmFreqToIndex(uint16_t(f)); }, 12345, 0},
    {"PwmFreqToIndex", [](int f) { return PwmFreqToIndex(uint16_t(f)); }, 0, 0},
    {"IndexToFfbFreq", [](int i) { return int(IndexToFfbFreq(i)); }, 0, 1000},
    {"IndexToFfbFreq", [](int i) { return int(IndexToFfbFreq(i)); }, 6, 4000},
    {"IndexToFfbFreq", [](int i) { return int(IndexToFfbFreq(i)); }, 7, 2500},
    {"IndexToFfbFreq", [](int i) { return int(IndexToFfbFreq(i)); }, -1, 2500},
    {"FfbFreqToIndex", [](int f) { return FfbFreqToIndex(uint16_t(f)); }, 1000, 0},
    {"FfbFreqToIndex", [](int f) { return FfbFreqToIndex(uint16_t(f)); }, 4000, 6},
    {"FfbFreqToIndex", [](int f) { return FfbFreqToIndex(uint16_t(f)); }, 1234, 3},
    {"IndexToPwmMode", [](int i) { return int(IndexToPwmMode(i)); }, 1, 1},
    {"IndexToPwmMode", [](int i) { return int(IndexToPwmMode(i)); }, 3, 3},
    {"IndexToPwmMode", [](int i) { return int(IndexToPwmMode(i)); }, 0, 0},
    {"IndexToPwmMode", [](int i) { return int(IndexToPwmMode(i)); }, 4, 0},
    {"IndexToPwmMode", [](int i) { return int(IndexToPwmMode(i)); }, -1, 0},
};

class CodeTable : public ::testing::TestWithParam<CodeCase> {};
// PrintTo lets gtest name a failing case by its call instead of dumping the struct's bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.function << "(" << c.input << ")"; }

TEST_P(CodeTable, GivesTheItemOrItsDefault) {
  const CodeCase& c = GetParam();
  EXPECT_EQ(c.apply(c.input), c.expected) << c.function << "(" << c.input << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, CodeTable, ::testing::ValuesIn(kCodeCases));

// Index to frequency and back must return the index for every item, so no two items share a
// frequency; if they did, the reverse lookup could return only one of them.
TEST(CodeTable, EveryListedFrequencyRoundTripsThroughItsItem) {
  for (int i = 0; i < int(PwmFreqItems.size()); ++i)
    EXPECT_EQ(PwmFreqToIndex(IndexToPwmFreq(i)), i);
  for (int i = 0; i < int(FfbFreqItems.size()); ++i)
    EXPECT_EQ(FfbFreqToIndex(IndexToFfbFreq(i)), i);
}

struct BitCase {
  uint32_t value;
  int bit;
  bool isSet;
  uint32_t set, cleared;
};

// Bits at both ends of the word and in the middle, bit 15 cleared out of all ones, and bit numbers
// 32 and -1, which read as unset and leave the value unchanged.
const BitCase kBitCases[] = {
    {0x00000000, 0, false, 0x00000001, 0x00000000},
    {0x00000001, 0, true, 0x00000001, 0x00000000},
    {0x80000000, 31, true, 0x80000000, 0x00000000},
    {0x00400000, 22, true, 0x00400000, 0x00000000},
    {0xFFFFFFFF, 15, true, 0xFFFFFFFF, 0xFFFF7FFF},
    {0x12345678, 32, false, 0x12345678, 0x12345678},  // no such bit: nothing changes
    {0x12345678, -1, false, 0x12345678, 0x12345678},
};

class BitHelpers : public ::testing::TestWithParam<BitCase> {};
void PrintTo(const BitCase& c, std::ostream* os) { *os << "bit " << c.bit << " of 0x" << std::hex << c.value; }

TEST_P(BitHelpers, ReadSetAndClearOneBit) {
  const BitCase& c = GetParam();
  EXPECT_EQ(IsBitSet(c.value, c.bit), c.isSet);
  EXPECT_EQ(SetBit(c.value, c.bit), c.set);
  EXPECT_EQ(ClearBit(c.value, c.bit), c.cleared);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitHelpers, ::testing::ValuesIn(kBitCases));

// IsBitSetFromTop(v, k) reads bit 31 - k: effect 0 is bit 31 and effect 9 bit 22, so 0x80000000 |
// 0x00400000 gives 0x80400000, and effects 1 to 8 stay unset.
TEST(BitHelpers, EffectKIsBitThirtyOneMinusK) {
  const uint32_t halloweenAndStrobe = SetBit(SetBit(0, 31 - 0), 31 - 9);
  EXPECT_EQ(halloweenAndStrobe, 0x80400000u);
  EXPECT_TRUE(IsBitSetFromTop(halloweenAndStrobe, 0));
  EXPECT_TRUE(IsBitSetFromTop(halloweenAndStrobe, 9));
  for (int k = 1; k < 9; ++k) EXPECT_FALSE(IsBitSetFromTop(halloweenAndStrobe, k)) << k;
  // k outside 0 to 31 reads as unset even when every bit is set.
  EXPECT_FALSE(IsBitSetFromTop(0xFFFFFFFF, 32));
  EXPECT_FALSE(IsBitSetFromTop(0xFFFFFFFF, -1));
}

}  // namespace
}  // namespace brevak
