// Report descriptors as devices send them: what the access layer reads out of them.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "device/uReportDescriptor.h"

using namespace brevak;

namespace {

// Checks ParseReportDescriptor against two recorded device descriptors and a table of hand-built
// byte sequences. Each case compares the whole parse result: a flag for whether reports are
// numbered and the largest output report length, which counts the leading id byte even when the
// descriptor uses no ids, or no value at all when the descriptor is malformed. ReadFixture returns
// an empty vector when the file under the fixtures' hid directory cannot be opened, and the
// fixture test turns that into a failed assertion.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream file(std::string(BREVAK_FIXTURES_DIR) + "/hid/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Pairs a fixture file name, relative to the hid subdirectory, with the facts its descriptor must
// yield.
struct TFixtureCase {
  const char* file;
  TReportDescriptorFacts expected;
};

class ReportDescriptorFixtureTest : public testing::TestWithParam<TFixtureCase> {};

TEST_P(ReportDescriptorFixtureTest, ReadsReportIdsAndLargestOutputReport) {
  const std::vector<uint8_t> descriptor = ReadFixture(GetParam().file);
  // An empty read means the fixture is missing or unreadable; stopping here keeps that from
  // showing up as a wrong parse.
  ASSERT_FALSE(descriptor.empty());
  EXPECT_EQ(ParseReportDescriptor(descriptor), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ReportDescriptorFixtureTest,
    testing::Values(
        // The vendor command report 20: 63 bytes plus its id.
        TFixtureCase{"game_controller_descriptor.bin", {true, 64}},
        // Unnumbered LED report: one byte plus the 0 id byte that leads it on the wire.
        TFixtureCase{"keyboard_descriptor.bin", {false, 2}}));

// The name becomes the gtest parameter name, so it must be unique and made only of letters, digits
// and underscores.
struct TItemsCase {
  const char* name;
  std::vector<uint8_t> descriptor;
  // nullopt means the parser must reject the descriptor, as the truncated, unbalanced and
  // out-of-range cases below expect.
  std::optional<TReportDescriptorFacts> expected;
};

class ReportDescriptorItemsTest : public testing::TestWithParam<TItemsCase> {};

TEST_P(ReportDescriptorItemsTest, Parses) {
  EXPECT_EQ(ParseReportDescriptor(GetParam().descriptor), GetParam().expected);
}

// Lengths here count the id byte too: BitsRoundUp's two data bytes give 3, and the second numbered
// report's 32 bytes give 33. Descriptors with no output item, the empty one included, give 0, and
// HugeReportClamped shows the length stops at 0xFFFF rather than wrapping.
INSTANTIATE_TEST_SUITE_P(
    Items, ReportDescriptorItemsTest,
    testing::Values(
        TItemsCase{"Empty", {}, TReportDescriptorFacts{false, 0}},
        TItemsCase{"InputOnly", {0x75, 0x08, 0x95, 0x08, 0x81, 0x02}, TReportDescriptorFacts{false, 0}},
        // Report 1 has 8 bytes; report 2 has two output items of 16 bytes each.
        TItemsCase{"LargestNumberedOutputWins",
                   {0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02,
                    0x85, 0x02, 0x95, 0x10, 0x91, 0x02, 0x91, 0x02},
                   TReportDescriptorFacts{true, 33}},
        // 12 bits round up to 2 bytes.
        TItemsCase{"BitsRoundUp", {0x75, 0x04, 0x95, 0x03, 0x91, 0x02}, TReportDescriptorFacts{false, 3}},
        TItemsCase{"PopRestoresPushedState",
                   {0x75, 0x08, 0x95, 0x04, 0xA4, 0x75, 0x01, 0x95, 0x01, 0xB4, 0x91, 0x02},
                   TReportDescriptorFacts{false, 5}},
        TItemsCase{"LongItemSkipped",
                   {0xFE, 0x02, 0x10, 0x91, 0x02, 0x75, 0x08, 0x95, 0x02, 0x91, 0x02},
                   TReportDescriptorFacts{false, 3}},
        TItemsCase{"FourByteData",
                   {0x77, 0x08, 0x00, 0x00, 0x00, 0x97, 0x03, 0x00, 0x00, 0x00, 0x91, 0x02},
                   TReportDescriptorFacts{false, 4}},
        TItemsCase{"HugeReportClamped",
                   {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x91, 0x02, 0x91, 0x02},
                   TReportDescriptorFacts{false, 0xFFFF}},
        TItemsCase{"ItemDataPastTheEnd", {0x75, 0x08, 0x95}, std::nullopt},
        TItemsCase{"FourByteItemPastTheEnd", {0x97, 0x01, 0x00}, std::nullopt},
        TItemsCase{"LongItemPastTheEnd", {0xFE, 0x05, 0x10, 0x00}, std::nullopt},
        TItemsCase{"LongItemHeaderCut", {0xFE, 0x05}, std::nullopt},
        TItemsCase{"PopWithoutPush", {0xB4}, std::nullopt},
        TItemsCase{"ReportIdAbove255", {0x86, 0x00, 0x01}, std::nullopt}),
    [](const testing::TestParamInfo<TItemsCase>& info) { return std::string(info.param.name); });

}  // namespace
