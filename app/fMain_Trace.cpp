// The protocol trace switch: Setup > Protocol trace writes every report that crosses the HID layer
// to a file of its own in the log folder, one file each time it is switched on.

#include <QAction>
#include <QDateTime>
#include <QDir>

#include "app/fMain.h"
#include "app/uVersion.h"
#include "device/uProtocolTrace.h"
#include "ui_fMain.h"

namespace brevak {

namespace {
// Milliseconds in the name, so that switching off and on again never appends to the last file.
QString NewTraceFileName() {
  return QStringLiteral("trace-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
         QStringLiteral(".txt");
}
}  // namespace

void TMainForm::ProtocolTrace1Click() {
  if (ui->ProtocolTrace1->isChecked()) {
    FProtocolTrace->Start(NewTraceFileName(), QStringLiteral("Brevak Configuration ") + GetFileVersion());
    SetSysLog(QStringLiteral("Protocol trace on: ") +
              QDir::toNativeSeparators(QDir::current().absoluteFilePath(FProtocolTrace->FileName())));
  } else {
    const QString fileName = FProtocolTrace->FileName();
    const uint64_t reports = FProtocolTrace->Stop();
    SetSysLog(QStringLiteral("Protocol trace off: %1 reports in ").arg(reports) +
              QDir::toNativeSeparators(QDir::current().absoluteFilePath(fileName)));
  }
}

void TMainForm::ProtocolTraceStopped(const QString& fileName, const QString& why, uint64_t reports) {
  // Switched off and on again meanwhile: that is another trace, which runs on.
  if (!FProtocolTrace->IsOn() || FProtocolTrace->FileName() != fileName) return;
  FProtocolTrace->Stop();
  ui->ProtocolTrace1->setChecked(false);
  SetAppStatus(QStringLiteral("Protocol trace stopped: %1; %2 reports in ").arg(why).arg(reports) +
               QDir::toNativeSeparators(QDir::current().absoluteFilePath(fileName)));
}

}  // namespace brevak
