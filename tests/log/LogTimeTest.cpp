#include "log/uLogTime.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace brevak {
namespace {

struct SeparatorCase {
  const char* timeFormat;
  char16_t separator;
};

class TimeSeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(TimeSeparator, IsTheCharacterAfterTheHours) {
  EXPECT_EQ(TimeSeparatorOf(QString::fromUtf8(GetParam().timeFormat)), QChar(GetParam().separator));
}

INSTANTIATE_TEST_SUITE_P(Formats, TimeSeparator,
                         ::testing::Values(SeparatorCase{"HH:mm:ss", u':'},
                                           SeparatorCase{"h:mm AP", u':'},
                                           SeparatorCase{"H.mm", u'.'},
                                           SeparatorCase{"AP hh.mm", u'.'},
                                           SeparatorCase{"HH 'h' mm", u':'},
                                           SeparatorCase{"HHmm", u':'},
                                           SeparatorCase{"", u':'}));

TEST(LogTimePrefix, FormatsTwoDigitTwentyFourHourFields) {
  EXPECT_EQ(FormatLogTimePrefix(QTime(7, 5, 9), u':'), "[07:05:09] ");
  EXPECT_EQ(FormatLogTimePrefix(QTime(23, 59, 0), u'.'), "[23.59.00] ");
  EXPECT_EQ(FormatLogTimePrefix(QTime(0, 0, 0), u':'), "[00:00:00] ");
}

TEST(LogTimePrefix, CurrentTimeHasTheShapeOfAPrefix) {
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\[\d\d(\D)\d\d\1\d\d\] $)"))
                  .match(LogTimePrefix())
                  .hasMatch())
      << LogTimePrefix().toStdString();
}

}  // namespace
}  // namespace brevak
