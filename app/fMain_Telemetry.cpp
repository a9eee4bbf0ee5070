// The Live telemetry window seen from the main window: View > Live telemetry (F3) opens and
// closes it; it gets every live joystick report and statistics reply, follows the steering range
// and the maximum force of the Base tab, and plays a recording's reports into the Debug tab's labels.

#include <QAction>

#include "views/controls/TTrackBar.h"
#include "app/fMain.h"
#include "views/uDialogs.h"
#include "settings/uRecentFolders.h"
#include "telemetry/TTelemetryWindow.h"
#include "ui_TabBase.h"
#include "ui_fMain.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

void TMainForm::LiveTelemetry1Click() {
  if (FTelemetry && FTelemetry->isVisible()) {
    FTelemetry->close();
    return;
  }
  if (!FTelemetry) {
    FTelemetry = new TTelemetryWindow(this, FFreeSpace);
    // Closing the main window ends the program even while this one shows.
    FTelemetry->setAttribute(Qt::WA_QuitOnClose, false);
    // F3 closes it again from inside it, too.
    FTelemetry->addAction(ui->LiveTelemetry1);
    // Recordings and pictures are asked for where the user last kept them.
    FTelemetry->SetAskFile([this](TTelemetryWindow::TFileRequest request, const QString& title,
                                  const QString& fileName, const QString& filter) {
      TRecentFolders folders(*FMarlConfig);
      using TRequest = TTelemetryWindow::TFileRequest;
      return AskFileName(FTelemetry, request == TRequest::Replay ? TFileDialogKind::Open : TFileDialogKind::Save,
                         folders, request == TRequest::Picture ? TFileKind::Picture : TFileKind::Recording, title,
                         fileName, filter);
    });
    FTelemetry->SetSteeringRange(uiBase->sMaxAngle->value());
    FTelemetry->SetForceLimit(uiBase->sMaxForce->value());
    connect(uiBase->sMaxAngle, &QSlider::valueChanged, FTelemetry, &TTelemetryWindow::SetSteeringRange);
    connect(uiBase->sMaxForce, &QSlider::valueChanged, FTelemetry, &TTelemetryWindow::SetForceLimit);
    connect(FTelemetry, &TTelemetryWindow::replayReport, this, &TMainForm::TelemetryReplayReport);
    connect(FTelemetry, &TTelemetryWindow::replayStarted, this, [this](const QString& name) {
      SetAppStatus(QStringLiteral("Replay of \"%1\": the Debug tab shows the recording").arg(name));
    });
    connect(FTelemetry, &TTelemetryWindow::replayEnded, this,
            [this] { SetAppStatus(QStringLiteral("Replay ended: the Debug tab shows the wheel base again")); });
    connect(FTelemetry, &TTelemetryWindow::errorOccurred, this, [this](const QString& text) {
      SetSysLog(text);
      ShowMessage(FTelemetry, TMessageKind::Error, FTelemetry->windowTitle(), text);
    });
  }
  FTelemetry->show();
  FTelemetry->raise();
  FTelemetry->activateWindow();
}

bool TMainForm::TelemetryLiveJoystick(std::span<const uint8_t> body) {
  return !FTelemetry || FTelemetry->AddLive(TTelemetryKind::Joystick, body);
}

bool TMainForm::TelemetryLiveStatistics(uint8_t objectType, std::span<const uint8_t> payload) {
  const std::optional<TTelemetryKind> kind = StatisticsKind(objectType);
  return !FTelemetry || !kind || FTelemetry->AddLive(*kind, payload);
}

bool TMainForm::TelemetryReplaying() const { return FTelemetry && FTelemetry->Replaying(); }

void TMainForm::TelemetryReplayReport(const TTelemetryReport& report) {
  if (report.kind == TTelemetryKind::Joystick)
    ShowJoystickReport(TJoystickReport::Decode(report.Body()));
  else
    ShowStatisticsAndLog(ObjectTypeOf(report.kind), report.Body());
}

}  // namespace brevak
