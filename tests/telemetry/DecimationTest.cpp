// Thinning a series to one span per pixel column: whatever the number of samples in a column, its
// lowest and highest value survive, and each sample lands in the column its time belongs to.

#include "telemetry/uTelemetrySeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace brevak {
namespace {

struct TExpected {
  float min, max;
};
// A column without samples.
constexpr TExpected None{NAN, NAN};

struct TDecimationCase {
  std::string name;
  std::vector<TSample> samples;
  int64_t from, to;
  int columns;
  std::vector<TExpected> expected;
};

// Columns of 100 µs each over 0..400 unless a case says otherwise.
const TDecimationCase Cases[] = {
    {"a one-sample spike among many keeps its column's max",
     {{0, 1}, {10, 1}, {20, 1}, {30, 9}, {40, 1}, {50, 1}, {150, 2}, {250, 3}, {350, 4}},
     0, 400, 4, {{1, 9}, {2, 2}, {3, 3}, {4, 4}}},
    {"a dip and a spike in the same column both stay",
     {{100, 5}, {110, -7}, {120, 5}, {130, 12}, {199, 5}},
     0, 400, 4, {None, {-7, 12}, None, None}},
    {"columns without samples stay empty",
     {{5, 1}, {395, -1}},
     0, 400, 4, {{1, 1}, None, None, {-1, -1}}},
    {"a sample on a column's edge belongs to the column it opens",
     {{99, 1}, {100, 2}, {299, 3}, {300, 4}},
     0, 400, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"the range's own ends are included, what lies outside is not",
     {{-1, 100}, {0, 1}, {400, 2}, {401, -100}},
     0, 400, 4, {{1, 1}, None, None, {2, 2}}},
    {"a range not starting at zero",
     {{1000, 3}, {1050, -3}, {1100, 8}},
     1000, 1200, 2, {{-3, 3}, {8, 8}}},
    {"more columns than samples",
     {{0, 1}, {400, 2}},
     0, 400, 8, {{1, 1}, None, None, None, None, None, None, {2, 2}}},
};

class DecimationTest : public ::testing::TestWithParam<TDecimationCase> {};

TEST_P(DecimationTest, KeepsEveryColumnsMinAndMax) {
  const TDecimationCase& c = GetParam();
  std::vector<TColumnSpan> columns;
  Decimate(c.samples, c.from, c.to, c.columns, columns);
  ASSERT_EQ(columns.size(), c.expected.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE("column " + std::to_string(i));
    if (std::isnan(c.expected[i].min)) {
      EXPECT_TRUE(columns[i].empty);
      continue;
    }
    ASSERT_FALSE(columns[i].empty);
    EXPECT_EQ(columns[i].min, c.expected[i].min);
    EXPECT_EQ(columns[i].max, c.expected[i].max);
  }
}

INSTANTIATE_TEST_SUITE_P(Series, DecimationTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) {
                           std::string name;
                           for (const char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// Ten seconds at 1000 reports a second into 700 columns: every sample's value lies within its
// column's span, and the span's ends are values that column really holds.
TEST(Decimation, DenseSeriesSpansHoldEverySample) {
  std::vector<TSample> samples;
  for (int64_t i = 0; i < 10000; ++i)
    samples.push_back({i * 1000, float(std::sin(double(i) * 0.37) * 100 + (i % 997 == 0 ? 500 : 0))});
  std::vector<TColumnSpan> columns;
  Decimate(samples, 0, 9'999'000, 700, columns);
  std::vector<std::vector<float>> held(columns.size());
  for (const TSample& s : samples) {
    const size_t index = std::min<size_t>(size_t(s.timeUs * 700 / 9'999'000), 699);
    held[index].push_back(s.value);
    EXPECT_GE(s.value, columns[index].min);
    EXPECT_LE(s.value, columns[index].max);
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    ASSERT_FALSE(held[i].empty());
    EXPECT_NE(std::find(held[i].begin(), held[i].end(), columns[i].min), held[i].end());
    EXPECT_NE(std::find(held[i].begin(), held[i].end(), columns[i].max), held[i].end());
  }
}

TEST(Series, KeepsOnlyItsHistoryAndFindsByTime) {
  TSeries series(1000);
  for (int64_t t = 0; t <= 5000; t += 100) series.Add(t, float(t));
  ASSERT_EQ(series.Samples().front().timeUs, 4000);  // 1000 µs behind the newest
  EXPECT_EQ(series.Samples().back().timeUs, 5000);
  EXPECT_EQ(series.Between(4250, 4500).size(), 3u);  // 4300, 4400, 4500
  ASSERT_NE(series.At(4450), nullptr);
  EXPECT_EQ(series.At(4450)->timeUs, 4400);
  EXPECT_EQ(series.At(3999), nullptr);
  series.Add(4000, 1);  // late: kept in order, at the newest time
  EXPECT_EQ(series.Samples().back().timeUs, 5000);
}

}  // namespace
}  // namespace brevak
