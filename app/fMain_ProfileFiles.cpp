// Profile files: the File menu's export and import of what the Base and Hardware tabs and the
// Preferences hold, and the Profile library window. The profile service does the work; the
// window asks for the file names and shows the outcome.

#include "app/fMain.h"
#include "log/uThreadUtilities.h"
#include "profiles/uProfileService.h"
#include "settings/uRecentFolders.h"
#include "ui_TabBase.h"
#include "views/fProfileLibrary.h"
#include "views/uDialogs.h"
#include "wheelbase/uProfileFile.h"

namespace brevak {

namespace {

const QString ProfileFilter = QStringLiteral("Profiles (*.json);;All files (*)");
// Far beyond any profile; a bigger file is something else and isn't read.
constexpr qint64 MaxProfileFileBytes = 1024 * 1024;

}  // namespace

void TMainForm::RunFileWork(std::function<std::function<void()>()> work) {
  FFileWork->Add([this, work = std::move(work)] {
    std::function<void()> done = work();
    QMetaObject::invokeMethod(
        this, [done = std::move(done)] { RunGuarded(done); }, Qt::QueuedConnection);
  });
}

void TMainForm::ExportProfile1Click() {
  TRecentFolders folders(*FMarlConfig);
  const QString fileName = AskFileName(this, TFileDialogKind::Save, folders, TFileKind::Profile,
                                       QStringLiteral("Export profile"),
                                       QStringLiteral("profile-%1.json").arg(uiBase->cProfiles->currentIndex() + 1),
                                       ProfileFilter);
  if (fileName.isEmpty()) return;
  // As with Apply, a control holding no number stops the export with nothing written.
  QStringList unreadable;
  QString leftOut;
  const QByteArray json = FProfileService->CurrentProfile(unreadable, leftOut);
  if (!unreadable.isEmpty()) {
    ShowMessage(this, TMessageKind::Error, windowTitle(),
                QStringLiteral("The profile was not exported.\n\n") + unreadable.join(QLatin1Char('\n')));
    return;
  }
  RunFileWork([this, fileName, json, leftOut]() -> std::function<void()> {
    const QString error = SaveFileAtomically(fileName, json);
    return [this, fileName, error, leftOut] {
      if (!error.isEmpty())
        ShowMessage(this, TMessageKind::Error, windowTitle(), QStringLiteral("The profile was not exported. ") + error);
      else if (leftOut.isEmpty())
        ShowStatus(QStringLiteral("Profile exported to ") + fileName);
      else
        ShowStatus(QStringLiteral("Profile exported to %1, without %2").arg(fileName, leftOut));
    };
  });
}

void TMainForm::ImportProfile1Click() {
  TRecentFolders folders(*FMarlConfig);
  const QString fileName = AskFileName(this, TFileDialogKind::Open, folders, TFileKind::Profile,
                                       QStringLiteral("Import profile"), QString(), ProfileFilter);
  if (!fileName.isEmpty()) OpenProfileFile(fileName);
}

void TMainForm::OpenProfileFile(const QString& fileName) {
  RunFileWork([this, fileName]() -> std::function<void()> {
    const TFileContent content = ReadWholeFile(fileName, MaxProfileFileBytes);
    return [this, fileName, content] { FProfileService->Import(fileName, content, std::nullopt); };
  });
}

void TMainForm::ProfileLibrary1Click() {
  if (!FLibraryWindow) {
    FLibraryWindow = new TFormProfileLibrary(this, *FProfileService, FProfileService->Library());
    FLibraryWindow->setObjectName(QStringLiteral("FormProfileLibrary"));
  }
  FLibraryWindow->Refresh();
  FLibraryWindow->show();
  FLibraryWindow->raise();
  FLibraryWindow->activateWindow();
}

}  // namespace brevak
