// The main window's reporting: status messages, log lines and the connection lights.

#include <algorithm>

#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>

#include "app/fMain.h"
#include "log/uLogTime.h"
#include "log/uThreadFileLog.h"
#include "settings/uMarlConfigFile.h"
#include "ui_TabDebug.h"

namespace brevak {

namespace {
const QString ApplicationLog = QStringLiteral("application.log");
constexpr int LightSize = 16;
// "application.log" is kept to 10 MB, with the five files before it.
constexpr qint64 ApplicationLogMaxBytes = 10 * 1024 * 1024;
constexpr int ApplicationLogCopies = 5;
}  // namespace

TThreadFileLogOptions TMainForm::ApplicationLogOptions() {
  TThreadFileLogOptions options;
  options.rotation = {ApplicationLog, ApplicationLogMaxBytes, ApplicationLogCopies};
  // A log file that can't be written (a full disk) is shown once in the status bar and the memo,
  // and so is its recovery; neither goes to a file.
  options.onWriteFailed = [this](const QString& fileName, const QString& error) {
    QMetaObject::invokeMethod(
        this,
        [this, fileName, error] {
          SetAppStatus(error.isEmpty() ? QStringLiteral("Writing to \"%1\" again").arg(fileName) : error);
        },
        Qt::QueuedConnection);
  };
  return options;
}

void TMainForm::SetAppStatus(const QString& msg) {
  FStatusPanels->SetText(StatusPanel, LogTimePrefix() + msg);
  FPendingLogLines.push_back({LogTimePrefix() + msg, false});
  if (!FLogViewFlush.isActive()) FLogViewFlush.start();
}

void TMainForm::SetSysLog(const QString& msg) { LogReportLine(msg, false); }

void TMainForm::LogReportLine(const QString& msg, bool streamed) {
  FPendingLogLines.push_back({LogTimePrefix() + msg, streamed});
  if (!FLogViewFlush.isActive()) FLogViewFlush.start();
  FThreadFileLog->Log(ApplicationLog, msg, streamed ? TLogLine::Droppable : TLogLine::Kept);
}

void TMainForm::LogViewFlushTimer() {
  // A hidden memo is filled when the Debug tab shows; until then only its last lines are kept.
  if (uiDebug->sysLog->isVisible()) {
    FlushLogView();
    return;
  }
  FLogViewFlush.stop();
  if (FPendingLogLines.size() > std::size_t(MaxLogViewLines))
    FPendingLogLines.erase(FPendingLogLines.begin(), FPendingLogLines.end() - MaxLogViewLines);
}

void TMainForm::FlushLogView() {
  FLogViewFlush.stop();
  if (FPendingLogLines.empty()) return;
  // One append per batch, of the newest report lines only: the others are counted in one line
  // where they would have been (all of them went to "application.log").
  auto reportLines = std::count_if(FPendingLogLines.begin(), FPendingLogLines.end(), [](const auto& l) { return l.report; });
  const auto skipped = std::max<qsizetype>(0, reportLines - MaxReportLinesPerBatch);
  QStringList batch;
  qsizetype toSkip = skipped;
  for (const TPendingLogLine& line : FPendingLogLines) {
    if (line.report && toSkip > 0) {
      if (toSkip-- == skipped) batch << LogTimePrefix() + QString::number(skipped) + QStringLiteral(" report lines not shown");
      continue;
    }
    batch << line.text;
  }
  FPendingLogLines.clear();
  if (batch.size() > MaxLogViewLines) batch.erase(batch.begin(), batch.end() - MaxLogViewLines);
  uiDebug->sysLog->appendPlainText(batch.join(QLatin1Char('\n')));
}

void TMainForm::StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect) {
  if (FClosing || Sleeping()) return;
  if (panel != WheelBaseLight && panel != ShifterLight && panel != PedalLight) return;
  const bool connected = FStatusPanels->Text(panel) == QLatin1String("Connected");
  // The offsets are laid out at 96 pixels per inch and scaled with the screen.
  const double ppi = screen() ? screen()->logicalDotsPerInch() : 96.0;
  const int dx = qRound((FStatusPanels->Width(panel) - LightSize) / 2 * ppi / 96.0);
  const int dy = qRound((FStatusPanels->height() - LightSize) / 2 * ppi / 96.0);
  painter.drawPixmap(rect.left() + dx, rect.top() + dy, LightSize, LightSize, connected ? FLightConnected : FLightOffline);
}

void TMainForm::enableLogTofileClick() {
  FMarlConfig->WriteBool(QStringLiteral("Debug"), QStringLiteral("LogToFile"), uiDebug->enableLogTofile->isChecked());
}

}  // namespace brevak
