/*
 * Counts live reports and writes one summary line per interval while they come; an interval with
 * none stops the timer.
 */
#include "log/uLiveReportTally.h"

namespace brevak {

QString LiveReportSummary(uint64_t reports) {
  return QStringLiteral("%1 live reports shown, not kept; Setup \u203A Protocol trace keeps them").arg(reports);
}

TLiveReportTally::TLiveReportTally(std::function<void(const QString&)> write, int intervalMs) : FWrite(std::move(write)) {
  FTimer.setInterval(intervalMs);
  QObject::connect(&FTimer, &QTimer::timeout, [this] {
    // An interval with nothing counted stops the timer, so the next Count starts a fresh one.
    if (FCount == 0) {
      FTimer.stop();
      return;
    }
    Flush();
  });
}

TLiveReportTally::~TLiveReportTally() { Flush(); }

void TLiveReportTally::Count() {
  ++FCount;
  if (!FTimer.isActive()) FTimer.start();
}

void TLiveReportTally::Flush() {
  if (FCount == 0) return;
  const uint64_t count = std::exchange(FCount, 0);
  FWrite(LiveReportSummary(count));
}

}  // namespace brevak
