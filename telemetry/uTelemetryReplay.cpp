/*
 * Plays a list of reports sorted by timeUs either forward in time or by count, and jumps to any
 * time, handing back the recent history and the newest report of each kind. FNext indexes the
 * first report not yet played and FPositionUs holds the current time. PlayTo and PlayNext move
 * both on from where they stand, while JumpTo sets both anew by binary search, which relies on
 * that sort order.
 */
#include "telemetry/uTelemetryReplay.h"

#include <algorithm>
#include <map>

namespace brevak {

TTelemetryReplay::TTelemetryReplay(std::vector<TTelemetryReport> reports) : FReports(std::move(reports)) {
  // The position starts at the first report's time; an empty replay stays at 0.
  if (!FReports.empty()) FPositionUs = FReports.front().timeUs;
}

std::span<const TTelemetryReport> TTelemetryReplay::PlayTo(int64_t positionUs) {
  const size_t from = FNext;
  while (FNext < FReports.size() && FReports[FNext].timeUs <= positionUs) ++FNext;
  // The lower bound is the current position, so PlayTo never moves backwards, and the upper bound
  // keeps it at the last report. With position 100 and duration 500, PlayTo(50) keeps 100 and
  // PlayTo(900) gives 500.
  FPositionUs = std::clamp(positionUs, FPositionUs, DurationUs());
  return std::span(FReports).subspan(from, FNext - from);
}

std::span<const TTelemetryReport> TTelemetryReplay::PlayNext(size_t count) {
  const size_t from = FNext;
  // min stops the count at the end; at the end, or with count 0, the span is empty and the
  // position stays.
  FNext = std::min(FReports.size(), FNext + count);
  if (FNext > from) FPositionUs = FReports[FNext - 1].timeUs;
  return std::span(FReports).subspan(from, FNext - from);
}

TTelemetryReplay::TJump TTelemetryReplay::JumpTo(int64_t positionUs, int64_t historyUs) {
  FPositionUs = std::clamp<int64_t>(positionUs, 0, DurationUs());
  const auto byTime = [](const TTelemetryReport& r) { return r.timeUs; };
  // upper_bound makes reports at exactly the position count as played. With times 10, 20, 30,
  // position 20 and historyUs 10, first is 0 and FNext is 2, so the history is 10 and 20.
  FNext = size_t(std::ranges::upper_bound(FReports, FPositionUs, {}, byTime) - FReports.begin());
  const size_t first =
      size_t(std::ranges::lower_bound(FReports, FPositionUs - historyUs, {}, byTime) - FReports.begin());
  TJump jump{std::span(FReports).subspan(first, FNext - first), {}};
  // The labels show each kind's newest figures: the Debug tab has a row per filter.
  std::map<std::pair<TTelemetryKind, uint8_t>, const TTelemetryReport*> newest;
  // Walking from newest to oldest, try_emplace keeps only the first report met for each key, which
  // is the newest.
  for (size_t i = FNext; i-- > first;) {
    const TTelemetryReport& r = FReports[i];
    const uint8_t filter = r.kind == TTelemetryKind::Biquad ? r.body[0] : 0;
    newest.try_emplace({r.kind, filter}, &r);
    if (newest.size() == TelemetryKindCount - 1 + 4) break;  // every kind and every filter found
  }
  for (const auto& entry : newest) jump.newest.push_back(*entry.second);
  // The map orders by kind and filter; sorting by time hands the labels their reports oldest
  // first.
  std::ranges::sort(jump.newest, {}, byTime);
  return jump;
}

}  // namespace brevak
