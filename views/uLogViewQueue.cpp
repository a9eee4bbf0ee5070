/*
 * Holds log lines until the memo takes them. Add appends, Trim drops the oldest lines beyond
 * FMaxLines, and TakeBatch empties the queue into one batch, where the oldest surplus report lines
 * are replaced by one counting line.
 */
#include "views/uLogViewQueue.h"

#include <algorithm>

#include "log/uLogTime.h"

namespace brevak {

void TLogViewQueue::Trim() {
  if (FLines.size() > std::size_t(FMaxLines)) FLines.erase(FLines.begin(), FLines.end() - FMaxLines);
}

QStringList TLogViewQueue::TakeBatch() {
  const auto reportLines = std::count_if(FLines.begin(), FLines.end(), [](const TLine& l) { return l.report; });
  const auto skipped = std::max<qsizetype>(0, reportLines - FMaxReportLines);
  QStringList batch;
  qsizetype toSkip = skipped;
  for (const TLine& line : FLines) {
    if (line.report && toSkip > 0) {
      // Only the first skipped report line writes the count line. With 5 report lines and a limit
      // of 2, `skipped` is 3: the first prints "3 report lines not shown", the next two vanish,
      // and the newest two stay.
      if (toSkip-- == skipped) batch << LogTimePrefix() + QString::number(skipped) + QStringLiteral(" report lines not shown");
      continue;
    }
    batch << line.text;
  }
  FLines.clear();
  // The count line can push the batch one line over, so the oldest lines are cut again.
  if (batch.size() > FMaxLines) batch.erase(batch.begin(), batch.end() - FMaxLines);
  return batch;
}

}  // namespace brevak
