/*
 * Tests for the log line's time prefix: how the separator is drawn from a locale time format, how
 * a time is formatted with it, and that the current prefix has that shape and tracks the clock.
 * TimeSeparatorOf takes the character after the hour field, wherever that field sits, and falls
 * back to ':' when a space, nothing or an empty format follows. FormatLogTimePrefix writes a fixed
 * "[hh?mm?ss] " with zero-padded 24-hour fields.
 */
#include "log/uLogTime.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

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

// \D accepts any non-digit separator, and the backreference \1 requires the second separator to
// match the first.
TEST(LogTimePrefix, CurrentTimeHasTheShapeOfAPrefix) {
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\[\d\d(\D)\d\d\1\d\d\] $)"))
                  .match(LogTimePrefix())
                  .hasMatch())
      << LogTimePrefix().toStdString();
}

TEST(LogTimePrefix, FollowsTheLocalClockAcrossSecondBoundaries) {
  // The prefix is kept from one call to the next within a second: asked for over more than a
  // second, it is always the local time just before or just after the call.
  const QChar separator = TimeSeparatorOf(QLocale::system().timeFormat(QLocale::ShortFormat));
  QElapsedTimer elapsed;
  elapsed.start();
  // Running just over 1100 ms makes the loop cross at least one second boundary.
  while (!elapsed.hasExpired(1100)) {
    // Taking the time before and after the call brackets it, so a boundary crossed during the call
    // still matches one side.
    const QString before = FormatLogTimePrefix(QTime::currentTime(), separator);
    const QString prefix = LogTimePrefix();
    const QString after = FormatLogTimePrefix(QTime::currentTime(), separator);
    ASSERT_TRUE(prefix == before || prefix == after)
        << prefix.toStdString() << " between " << before.toStdString() << " and " << after.toStdString();
    QThread::msleep(1);
  }
}

}  // namespace
}  // namespace brevak
