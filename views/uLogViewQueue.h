#pragma once
// The log lines waiting for the memo "Log". The memo takes them in batches, a few times a second,
// so that a device streaming reports doesn't stall the window: a batch holds the newest report
// lines only and counts the others in one line where they would have been (all of them went to
// "application.log").

#include <vector>

#include <QString>
#include <QStringList>

namespace brevak {

class TLogViewQueue {
 public:
  TLogViewQueue(int maxLines, int maxReportLinesPerBatch)
      : FMaxLines(maxLines), FMaxReportLines(maxReportLinesPerBatch) {}

  // `line` carries its time prefix; `report` marks a report's hex line.
  void Add(const QString& line, bool report) { FLines.push_back({line, report}); }
  bool Empty() const { return FLines.empty(); }
  // Only the newest lines the memo would keep stay waiting.
  void Trim();
  // The memo's next batch, at most the memo's number of lines; the queue is empty afterwards.
  QStringList TakeBatch();

 private:
  struct TLine {
    QString text;
    bool report;
  };
  int FMaxLines;
  int FMaxReportLines;
  std::vector<TLine> FLines;
};

}  // namespace brevak
