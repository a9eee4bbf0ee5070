// Per-game switching: the rules file read when the window starts, the programs watched once a
// second, and what the switcher decides done on the window's controls.

#include <QDir>
#include <QFileInfo>

#if defined(__linux__)
#include "games/uDesktopNotifier.h"
#endif

#include "app/fMain.h"
#include "links/TWheelBaseLink.h"
#include "ui_TabBase.h"
#include "views/TBaseView.h"
#include "protocol/uCatalogue.h"

namespace brevak {

namespace {
// Far beyond any rules file.
constexpr qint64 MaxRulesFileBytes = 1024 * 1024;

// Where the desktop has no notifications: the status line says it all.
class TNoNotifier : public INotifier {
 public:
  void Notify(const QString&, const QString&) override {}
};
}  // namespace

void TMainForm::MakeGameSwitching(TMainFormOptions& options) {
  FGameRulesFile = options.gameRules.isEmpty()
                       ? QFileInfo(FProfileLibraryFolder).dir().filePath(QStringLiteral("game-rules.json"))
                       : options.gameRules;
  FProcessSource = std::move(options.processSource);
  FNotifier = std::move(options.notifier);
#if defined(__linux__)
  if (!FProcessSource) FProcessSource = std::make_unique<TProcProcessSource>();
  if (!FNotifier) FNotifier = std::make_unique<TDesktopNotifier>();
#endif
  if (!FNotifier) FNotifier = std::make_unique<TNoNotifier>();
  // Also the tray menu's picks, with or without games to watch.
  FGameSwitcher = std::make_unique<TGameSwitcher>(static_cast<IGameSwitchTarget&>(*this), *FNotifier);
  if (!FProcessSource) return;
  FGameWatcher = std::make_unique<TGameWatcher>(*FProcessSource);
  GameWatch.setParent(this);
  GameWatch.setObjectName(QStringLiteral("GameWatch"));
  GameWatch.setInterval(1000);  // the watcher asks at most once a second
}

// Read where no game is watched too: the library window edits the rules the file holds.
void TMainForm::StartGameSwitching() {
  RunFileWork([this, path = FGameRulesFile]() -> std::function<void()> {
    if (!QFileInfo::exists(path)) return [] {};  // no rules: nothing is watched
    const TFileContent content = ReadWholeFile(path, MaxRulesFileBytes);
    return [this, path, content] { UseGameRules(path, content); };
  });
}

void TMainForm::UseGameRules(const QString& path, const TFileContent& content) {
  if (!content.error.isEmpty()) {
    const QString error = QStringLiteral("The game rules in %1 were not read: %2").arg(path, content.error);
    FGameRules.errors = QStringList{error};  // the rules switched by stay
    SetAppStatus(error);
    return;
  }
  FGameRules = ReadGameRules(content.bytes);
  for (const QString& error : FGameRules.errors) SetAppStatus(QStringLiteral("Game rules in %1: %2").arg(path, error));
  FGameSwitcher->Reset();
  if (!FGameWatcher) return;
  FGameWatcher->SetRules(TGameRules(FGameRules.rules));
  if (FGameRules.rules.empty()) {
    GameWatch.stop();
    return;
  }
  SetSysLog(QStringLiteral("Game rules: %1 read from %2").arg(FGameRules.rules.size()).arg(path));
  GameWatch.start();
}

void TMainForm::GameWatchTimer() {
  for (const TGameEvent& event : FGameWatcher->Poll())
    FGameSwitcher->GameEvent(event, FGameWatcher->Rules().Rules()[size_t(event.rule)]);
}

// The values filled in from a profile, or changed by the user, and not sent since.
bool TMainForm::HasUnsentEdits() const {
  for (const uint8_t type : {ObjectType::JoystickConfig, ObjectType::MotorConfig, ObjectType::WheelBaseConfig,
                             ObjectType::UserEffectConfig, ObjectType::GeneralConfig})
    if (FWheelBaseLink->HasPending(type) || FWheelBaseLink->Edited(type)) return true;
  return false;
}

// A profile load must end first: it writes the Base tab back to the wheel base when it does.
bool TMainForm::WheelBaseConnected() const { return FWheelBaseLink->Command() && !FWheelBaseLink->ProfileLoading(); }

TProfileChoice TMainForm::ActiveProfile() const {
  if (!FActiveEntry.isEmpty()) return {FActiveEntry, 0};
  return {{}, uiBase->cProfiles->currentIndex() + 1};
}

// An entry is read on the file worker and then sent, so a missing or unfit one is a message of its
// own, after the switch's.
QString TMainForm::Activate(const TProfileChoice& profile) {
  if (profile.IsEntry()) {
    const TProfileLibrary library(FProfileLibraryFolder, FTrashFolder);
    RunFileWork([this, library, name = profile.entry]() -> std::function<void()> {
      const TFileContent content = library.Load(name);
      return [this, name, content] { UseProfile(name, content, 0); };
    });
    return {};
  }
  uiBase->cProfiles->setCurrentIndex(profile.slot - 1);
  FBaseView->btnLoadProfileClick();
  FActiveEntry.clear();
  return {};
}

}  // namespace brevak
