// The profile service as the window shows it: its fields are the controls of the Base and
// Hardware tabs and the Preferences, its messages the window's, its file work the window's file
// worker. The per-game switching it runs is told of the wheel base here.

#include <QDir>
#include <QFileInfo>

#if defined(__linux__)
#include "games/uDesktopNotifier.h"
#endif

#include "app/fMain.h"
#include "app/uVersion.h"
#include "links/TWheelBaseLink.h"
#include "profiles/uProfileService.h"
#include "ui_TabBase.h"
#include "views/THardwareView.h"
#include "views/TBaseView.h"
#include "views/fProfileImport.h"
#include "views/fSettings.h"
#include "views/uConfigFields.h"
#include "views/uDialogs.h"

namespace brevak {

void TMainForm::MakeProfileService(TMainFormOptions& options) {
  const QString library = options.profileLibrary.isEmpty() ? QDir::current().filePath(QStringLiteral("profiles"))
                                                           : options.profileLibrary;
  TProfileServiceOptions serviceOptions{
      library, options.trashFolder,
      options.gameRules.isEmpty() ? QFileInfo(library).dir().filePath(QStringLiteral("game-rules.json"))
                                  : options.gameRules,
      GetFileVersion(), std::move(options.processSource), std::move(options.notifier)};
#if defined(__linux__)
  if (!serviceOptions.processSource) serviceOptions.processSource = std::make_unique<TProcProcessSource>();
  if (!serviceOptions.notifier) serviceOptions.notifier = std::make_unique<TDesktopNotifier>();
#endif
  TProfileServiceHooks hooks;
  hooks.fields = [this] {
    FHardwareView->Build();  // a tab not shown yet is built with the wheel base's values
    return ProfileBindings(*uiBase, FHardwareView->Form(), FFormSettings->Form());
  };
  hooks.selectProfile = [this](int profile) { uiBase->cProfiles->setCurrentIndex(profile - 1); };
  hooks.status = [this](const QString& text) { SetAppStatus(text); };
  hooks.log = [this](const QString& line) { SetSysLog(line); };
  hooks.record = [this](const QString& text) { ShowStatus(text); };
  hooks.error = [this](const QString& text) { ShowMessage(this, TMessageKind::Error, windowTitle(), text); };
  hooks.confirmImport = [this](const QString& name, const std::vector<TProfileDifference>& rows,
                               const QStringList& notes, const QHash<QString, QString>& captions) {
    return TFormProfileImport(this, name, rows, notes, captions).exec() == QDialog::Accepted;
  };
  hooks.limitFilterCutOffs = [this](uint16_t ffbFreq) { LimitFilterCutOffs(ffbFreq); };
  hooks.runFileWork = [this](std::function<std::function<void()>()> work) { RunFileWork(std::move(work)); };
  FProfileService = new TProfileService(*FWheelBaseLink, *FChannel, *FMarlConfig, std::move(hooks),
                                        std::move(serviceOptions));
  FProfileService->setParent(this);
  FBaseView->UseProfiles(*FProfileService);
}

}  // namespace brevak
