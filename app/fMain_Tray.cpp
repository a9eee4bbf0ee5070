// The tray icon and the two switches of the Setup menu that keep the program in the background:
// closing the window leaves the program running in the tray, and the user's session starts it
// there. While neither is on, there is no icon and closing the window ends the program.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>

#include "app/fMain.h"
#include "profiles/uProfileService.h"
#include "app/uAutostart.h"
#include "app/uQtTray.h"
#include "library/uProfileLibrary.h"
#include "settings/uMarlConfigFile.h"
#include "settings/uThemes.h"
#include "ui_fMain.h"
#include "views/uDialogs.h"

namespace brevak {

namespace {
const QString TraySection = QStringLiteral("Tray");
const QString KeepRunningKey = QStringLiteral("KeepRunning");
const QString StartWithSessionKey = QStringLiteral("StartWithSession");
const QString NoticeShownKey = QStringLiteral("NoticeShown");
const QString TrayOption = QStringLiteral("--tray");
}  // namespace

void TMainForm::MakeTray() {
  FTray = FMakeTray ? FMakeTray() : TQtTray::Make(QApplication::windowIcon());
  const auto addSwitch = [this](const QString& name, const QString& text, const QString& key,
                                void (TMainForm::*handler)()) {
    if (!KeepRunningInTray1 && !StartWithSession1) ui->Setup1->addSeparator();
    QAction* action = ui->Setup1->addAction(text);
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(FMarlConfig->ReadBool(TraySection, key, false));
    connect(action, &QAction::triggered, this, Guarded(this, handler));
    return action;
  };
  if (FTray) {
    KeepRunningInTray1 = addSwitch(QStringLiteral("KeepRunningInTray1"), QStringLiteral("Keep running in the tray when closed"),
                                   KeepRunningKey, &TMainForm::KeepRunningInTray1Click);
    FTray->OnActivated(Guarded(this, &TMainForm::ShowFromTray));
    FTray->OnMenuOpening([this] {
      RunGuarded([this] {
        RefreshTrayToolTip();
        SetTrayMenu();
        ListTrayEntries();
      });
    });
    // Every switch of profile is a status message.
    connect(FStatusPanels, &TStatusPanels::textChanged, this, [this] { RefreshTrayToolTip(); });
  }
#if defined(__linux__)
  // An XDG autostart entry starts programs with the session on the Linux desktops; elsewhere the
  // switch isn't offered. Offered without a tray too, so that it can always be switched off.
  StartWithSession1 = addSwitch(QStringLiteral("StartWithSession1"), QStringLiteral("Start with my session"),
                                StartWithSessionKey, &TMainForm::StartWithSession1Click);
#endif
  UpdateTray();
}

bool TMainForm::TrayHolds() const {
  return FTray && (FInTrayFromStart || (KeepRunningInTray1 && KeepRunningInTray1->isChecked()));
}

void TMainForm::UpdateTray() {
  const bool holds = TrayHolds();
  QApplication::setQuitOnLastWindowClosed(!holds);
  if (!FTray) return;
  if (holds) {
    RefreshTrayToolTip();
    SetTrayMenu();
    ListTrayEntries();
  }
  FTray->SetVisible(holds);
}

void TMainForm::ShowAtStart() {
  if (FInTrayFromStart && TrayHolds()) {
    // The window takes its stored look when it first shows; the tray's menu needs the skin now.
    if (const std::optional<TTheme> theme = StoredTheme()) ApplySkin(*theme);
    return;
  }
  FInTrayFromStart = false;
  show();
}

void TMainForm::ShowFromTray() {
  const bool fromStart = FInTrayFromStart;
  FInTrayFromStart = false;
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
  if (fromStart) UpdateTray();
}

bool TMainForm::HideToTray() {
  if (FQuitting || !TrayHolds()) return false;
  hide();
  if (FMarlConfig->ReadBool(TraySection, NoticeShownKey, false)) return true;
  FTray->ShowMessage(QApplication::applicationName(),
                     QStringLiteral("Still running in the tray: the devices stay in use and the game rules keep "
                                    "working. The icon's menu shows the window again, or quits."));
  // Closing goes on whatever the settings file says.
  try {
    FMarlConfig->WriteBool(TraySection, NoticeShownKey, true);
  } catch (const std::exception& e) {
    SetSysLog(QStringLiteral("Could not store the tray's notice as shown: ") + QString::fromUtf8(e.what()));
  }
  return true;
}

void TMainForm::Quit() {
  FQuitting = true;
  const bool closed = close();
  FQuitting = false;
  // The tray held the program, so the last window closing doesn't end it.
  if (closed) QCoreApplication::exit(0);
}

void TMainForm::SetTrayMenu() {
  TTrayMenuActions actions;
  actions.pick = [this](const TProfileChoice& profile) {
    RunGuarded([&] { FProfileService->Switcher().Pick(QStringLiteral("From the tray menu"), profile); });
  };
  actions.showWindow = Guarded(this, &TMainForm::ShowFromTray);
  actions.quit = Guarded(this, &TMainForm::Quit);
  FTray->SetMenu(TrayMenu(FProfileService->ActiveProfile(), FTrayEntries, actions));
}

void TMainForm::ListTrayEntries() {
  RunFileWork([this, library = FProfileService->Library()]() -> std::function<void()> {
    QStringList names;
    for (const TLibraryEntry& entry : library.Entries())
      if (entry.error.isEmpty()) names << entry.name;  // a damaged file can't be applied
    return [this, names] {
      if (names == FTrayEntries) return;
      FTrayEntries = names;
      SetTrayMenu();
    };
  });
}

void TMainForm::RefreshTrayToolTip() {
  const QString tip = QApplication::applicationName() + QStringLiteral(": ") + FProfileService->ActiveProfile().Text();
  if (tip == FTrayToolTip) return;
  FTrayToolTip = tip;
  FTray->SetToolTip(tip);
}

void TMainForm::KeepRunningInTray1Click() {
  UpdateTray();
  FMarlConfig->WriteBool(TraySection, KeepRunningKey, KeepRunningInTray1->isChecked());
}

void TMainForm::StartWithSession1Click() {
  const bool on = StartWithSession1->isChecked();
  const QString program = FDemo ? QStringLiteral("brevak-config-demo") : QStringLiteral("brevak-config");
  const QString path = AutostartEntryPath(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath(), program);
  QByteArray text;
  if (on) {
    const QString executable = QCoreApplication::applicationFilePath();
    const std::optional<QByteArray> entry = AutostartEntryText(
        {QApplication::applicationName() + (FDemo ? QStringLiteral(" demo") : QString()), executable, TrayOption,
         QStringLiteral("brevak-config")});
    if (!entry) {
      StartWithSessionDone(on, path,
                           QStringLiteral("The program's path \"%1\" holds a control character, which an autostart "
                                          "entry can't hold.")
                               .arg(executable));
      return;
    }
    text = *entry;
  }
  StartWithSession1->setEnabled(false);  // until the file is written or removed
  RunFileWork([this, on, path, text]() -> std::function<void()> {
    const QString error = on ? WriteAutostartEntry(path, text) : RemoveAutostartEntry(path);
    return [this, on, path, error] { StartWithSessionDone(on, path, error); };
  });
}

void TMainForm::StartWithSessionDone(bool on, const QString& path, const QString& error) {
  StartWithSession1->setEnabled(true);
  if (!error.isEmpty()) {
    StartWithSession1->setChecked(!on);
    SetAppStatus(error);
    ShowMessage(this, TMessageKind::Error, windowTitle(),
                (on ? QStringLiteral("The program will not start with your session. ")
                    : QStringLiteral("The program still starts with your session. ")) +
                    error);
    return;
  }
  SetAppStatus(on ? QStringLiteral("Starts with your session, in the tray: %1 written").arg(path)
                  : QStringLiteral("No longer starts with your session: %1 removed").arg(path));
  FMarlConfig->WriteBool(TraySection, StartWithSessionKey, on);
}

}  // namespace brevak
