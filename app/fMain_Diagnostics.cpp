// Help > Save diagnostics…: the report a user attaches to a bug report. The window gathers what
// it holds; the worker reads the settings file and the device nodes and writes the report.

#include <QDateTime>
#include <QLabel>
#include <QLibraryInfo>
#include <QSysInfo>

#include "app/fMain.h"
#include "profiles/uProfileService.h"
#include "app/uDiagnostics.h"
#include "links/TWheelBaseLink.h"
#include "views/uDialogs.h"
#include "app/uVersion.h"
#include "device/uHidController.h"
#include "device/uProtocolTrace.h"
#include "links/TShifterLink.h"
#include "settings/uMarlConfigFile.h"
#include "settings/uRecentFolders.h"
#include "wheelbase/uPacket.h"
#include "wheelbase/uProfileFile.h"

namespace brevak {

namespace {
// Far beyond any settings file the program writes.
constexpr qint64 MaxSettingsBytes = 1024 * 1024;
}  // namespace

// Runs in two halves: here, on the main thread, it asks for a file name and gathers what the
// window holds into a TDiagnostics. RunFileWork's worker then adds the settings file's text (and,
// on Linux, the hidraw nodes and the installed udev rule), writes the report, and tells the
// outcome back on the main thread.
void TMainForm::SaveDiagnostics1Click() {
  TRecentFolders folders(*FMarlConfig);
  const QString fileName = AskFileName(
      this, TFileDialogKind::Save, folders, TFileKind::Diagnostics, QStringLiteral("Save diagnostics"),
      QStringLiteral("brevak-diagnostics-%1.txt")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))),
      QStringLiteral("Text files (*.txt);;All files (*)"));
  // The dialog was cancelled: nothing is gathered and nothing is written.
  if (fileName.isEmpty()) return;

  TDiagnostics d;
  d.written = QDateTime::currentDateTimeUtc();
  d.programVersion = GetFileVersion();
  d.qtVersion =
      QStringLiteral("%1 (built with %2)").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
  d.hidLibrary = FHIDCtl->LibraryVersion();
  d.operatingSystem = QStringLiteral("%1; %2 %3; %4")
                          .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                               QSysInfo::currentCpuArchitecture());
  // Only the maker's interfaces go into the report, each with whether it is checked out.
  for (const THidController::TListedInterface& listed : FHIDCtl->Listed())
    if (listed.info.vendorId == VendorId) d.interfaces.push_back({listed.info, listed.checkedOut});
  d.wheelBaseFirmware = FWheelBaseLink->FirmwareVersion();
  // The Shifter tab shows 0.0.0.0 until the shifter says.
  const QString shifterFirmware = FShifterLink->FirmwareVersion();
  d.shifterFirmware = shifterFirmware.isEmpty() ? QStringLiteral("0.0.0.0") : shifterFirmware;
  d.settingsPath = FMarlConfig->Path();
  if (FProtocolTrace->IsOn()) d.protocolTraceFile = FProtocolTrace->FileName();
  QString leftOut;
  // CurrentProfile fills the notes itself, and hands back separately what it left out; that goes
  // in as one more note, and only when there is some.
  d.profile = FProfileService->CurrentProfile(d.profileNotes, leftOut);
  if (!leftOut.isEmpty()) d.profileNotes << leftOut;
  d.log = FDiagnosticsLog.Lines();
  d.logSkipped = FDiagnosticsLog.SkippedLines();

  const TRzIniFileEncoding settingsEncoding = FMarlConfig->FileEncoding();
  // d and the settings encoding are captured by value, and the lambda is mutable, so the worker
  // fills its own copy of d while the window goes on.
  RunFileWork([this, fileName, d, settingsEncoding]() mutable -> std::function<void()> {
#if defined(__linux__)
    d.hidrawNodes = MakerHidrawNodes();
    d.installedUdevRule = InstalledUdevRule();
#endif
    // The read stops at MaxSettingsBytes. A read error goes into the report as its settings error;
    // it does not stop the report from being written.
    const TFileContent settings = ReadWholeFile(d.settingsPath, MaxSettingsBytes);
    d.settings = SettingsFileText(settings.bytes, settingsEncoding);
    d.settingsError = settings.error;
    const QString error = SaveFileAtomically(fileName, DiagnosticsReport(d).toUtf8());
    // Runs on the main thread once the file work is done. An empty error means the save succeeded:
    // the status bar names the file; otherwise an error box shows.
    return [this, fileName, error] {
      if (error.isEmpty())
        SetAppStatus(QStringLiteral("Diagnostics saved to ") + fileName);
      else
        ShowMessage(this, TMessageKind::Error, windowTitle(),
                    QStringLiteral("The diagnostics were not saved. ") + error);
    };
  });
}

}  // namespace brevak
