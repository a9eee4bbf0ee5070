// The live reports application.log leaves out: counted, told in one line per interval while they
// come, the rest when the log ends; an interval without any stops the timer.

#include "log/uLiveReportTally.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace brevak {
namespace {

TEST(LiveReportTally, OneLineAnIntervalWhileReportsComeAndTheRestAtTheEnd) {
  int argc = 1;
  char name[] = "log_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QStringList lines;
  {
    TLiveReportTally tally([&](const QString& line) { lines << line; }, 20);
    for (int i = 0; i < 1000; ++i) tally.Count();
    const QDeadlineTimer patience(10000);
    while (lines.isEmpty() && !patience.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(lines, QStringList{QStringLiteral("1000 live reports shown, not kept; Setup \u203A Protocol trace keeps them")});
    // Nothing came in the next intervals: no line for nothing.
    const QDeadlineTimer quiet(100);
    while (!quiet.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(lines.size(), 1);
    tally.Count();
    tally.Count();
  }
  EXPECT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.value(1), LiveReportSummary(2));
  EXPECT_TRUE(LiveReportSummary(2).startsWith(QStringLiteral("2 live reports shown")));
}

}  // namespace
}  // namespace brevak
