// The main window's reporting: status messages, log lines and the connection lights; the Debug
// tab's view shows the log lines and the wheel base's live figures.

#include <QPainter>
#include <QScreen>
#include <QStringList>

#include "app/fMain.h"
#include "links/TWheelBaseLink.h"
#include "log/uLiveReportTally.h"
#include "log/uLogTime.h"
#include "log/uThreadFileLog.h"
#include "views/TDebugView.h"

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
  const QString line = LogTimePrefix() + msg;
  FDebugView->AddLogLine(line, false);
  FDiagnosticsLog.Add(line, false);
  FStatusOutcome.Shown(msg);
}

void TMainForm::SetSysLog(const QString& msg) { LogStampedLine(LogTimePrefix() + msg, false); }

void TMainForm::ShowStatus(const QString& text) {
  const QString line = LogTimePrefix() + text;
  FStatusPanels->SetText(StatusPanel, line);
  LogStampedLine(line, false);
  // A switch to an on-device profile has just started its load: its writes are still to come.
  if (FWheelBaseLink->ProfileLoading())
    FStatusOutcome.Hold(line);
  else
    FStatusOutcome.Drop();
}

void TMainForm::ShowHeldOutcome() {
  if (const std::optional<QString> line = FStatusOutcome.Release()) FStatusPanels->SetText(StatusPanel, *line);
}

void TMainForm::LogStampedLine(const QString& line, bool streamed) {
  FDebugView->AddLogLine(line, streamed);
  FDiagnosticsLog.Add(line, streamed);
  // A live-figure report's line is the Debug tab's alone: the file gets a count of them a minute.
  if (streamed)
    FLiveReports->Count();
  else
    FThreadFileLog->LogStamped(ApplicationLog, line);
}

void TMainForm::FlushLogView() { FDebugView->FlushLogView(); }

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

void TMainForm::DescribeStatusBar() {
  // Each light is followed by the panel that names its device.
  QStringList parts;
  for (int light : {WheelBaseLight, ShifterLight, PedalLight})
    parts << FStatusPanels->Text(light + 1) + QStringLiteral(": ") + FStatusPanels->Text(light).toLower();
  const QString message = FStatusPanels->Text(StatusPanel);
  if (!message.isEmpty()) parts << message;
  const QString firmware = FStatusPanels->Text(FirmwarePanel);
  parts << (firmware.isEmpty() ? QStringLiteral("Firmware not known yet") : QStringLiteral("Firmware ") + firmware);
  const QString spoken = parts.join(QStringLiteral(". "));
  if (FStatusPanels->accessibleName() != spoken) FStatusPanels->setAccessibleName(spoken);
}

void TMainForm::enableLogTofileClick() { FDebugView->enableLogTofileClick(); }

void TMainForm::ShowJoystickReport(const TJoystickReport& report) { FDebugView->ShowJoystickReport(report); }

// A replayed record shows as the wheel base's would, but writes no debug log line.
void TMainForm::ShowStatisticsAndLog(uint8_t objectType, std::span<const uint8_t> payload) {
  FDebugView->ShowStatisticsAndLog(objectType, payload, !TelemetryReplaying());
}

void TMainForm::FlushStatistics() { FDebugView->FlushStatistics(); }

}  // namespace brevak
