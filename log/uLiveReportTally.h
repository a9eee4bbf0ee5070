#pragma once
// The wheel base's streamed live-figure reports show as hex lines on the Debug tab's log, but
// application.log doesn't keep them: at a thousand reports a second they would push the start-up
// lines, the connections and every error out of the kept files within a minute. They are counted
// instead, and the file gets one line a minute while they come, with how many were shown. The
// protocol trace is the tool that keeps them.

#include <cstdint>
#include <functional>
#include <utility>

#include <QString>
#include <QTimer>

namespace brevak {

// "n live reports shown, not kept; Setup › Protocol trace keeps them"
QString LiveReportSummary(uint64_t reports);

class TLiveReportTally {
 public:
  static constexpr int IntervalMs = 60 * 1000;
  // `write` gets each summary line. The tally runs on the thread that counts (the main thread).
  explicit TLiveReportTally(std::function<void(const QString& line)> write, int intervalMs = IntervalMs);
  // What was counted since the last summary is told now.
  ~TLiveReportTally();
  TLiveReportTally(const TLiveReportTally&) = delete;
  TLiveReportTally& operator=(const TLiveReportTally&) = delete;

  // One more report shown and not kept. The first starts the minute; a minute without any stops
  // it, so that an idle program isn't woken for nothing.
  void Count();
  // Tells what was counted, if anything.
  void Flush();

 private:
  std::function<void(const QString&)> FWrite;
  uint64_t FCount = 0;
  QTimer FTimer;
};

}  // namespace brevak
