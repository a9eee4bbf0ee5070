#include "app/uProgram.h"

#include <cstdio>
#include <vector>

#include <QApplication>
#include <QTextStream>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "app/fMain.h"
#include "app/uCommandRun.h"
#include "app/uHeadless.h"
#include "app/uInstance.h"
#include "app/uLocations.h"
#include "app/uWindowInstance.h"
#include "games/uSimulatedProcessSource.h"
#include "views/uDialogs.h"

namespace brevak {

namespace {
constexpr int SimulatedGameStartMs = 5000;
constexpr int SimulatedGameRunMs = 60000;

// The window's options for where this process keeps its files; the working folder moves to the log
// folder, where the logs are written. `notes`: the log's lines about the choice.
TMainFormOptions LocatedOptions(TProgram program, const TBackendFactory& makeBackend, QStringList& notes) {
  const TLocations locations = ResolveLocations(CurrentLocationInputs());
  // The logs are written relative to the working folder: an installed program moves there.
  if (!QDir().mkpath(locations.logFolder) || !QDir::setCurrent(locations.logFolder))
    notes << QStringLiteral("Could not use the log folder ") + QDir::toNativeSeparators(locations.logFolder);
  QDir().mkpath(QFileInfo(locations.settingsFile).absolutePath());
  if (!locations.warning.isEmpty()) notes << locations.warning;
  notes << QStringLiteral("Settings file: ") + QDir::toNativeSeparators(locations.settingsFile) +
               QStringLiteral("; log folder: ") + QDir::toNativeSeparators(QDir::currentPath());
  TMainFormOptions options;
  options.hidBackend = makeBackend();
  options.settingsPath = locations.settingsFile;
  options.profileLibrary = locations.profileLibrary;
  options.trashFolder = locations.trashFolder;
  options.demo = program == TProgram::Demo;
  return options;
}
}  // namespace

int RunWindow(char* argv[], TProgram program, const TArguments& arguments, const TBackendFactory& makeBackend,
              const std::function<void(TMainForm& window)>& windowCreated) {
  // Qt sees only its own options: a value of ours such as "--replay -reverse" is no option of Qt's.
  std::vector<char*> qtArgv{argv[0]};
  for (const int index : arguments.qtArgumentIndexes) qtArgv.push_back(argv[index + 1]);
  qtArgv.push_back(nullptr);
  int qtArgc = static_cast<int>(qtArgv.size()) - 1;
  QApplication app(qtArgc, qtArgv.data());

  // One copy at a time: a second start shows the first one's window and ends. The object is on the
  // bus before the name, so that a start in between finds both.
  QDBusConnection bus = QDBusConnection::sessionBus();
  TInstanceService service;
  const bool onBus = bus.isConnected() && bus.registerVirtualObject(ApplicationPath(program), &service);
  TInstanceClaim claim = ClaimInstance(program, onBus ? bus : QDBusConnection(QString()), InstanceLockPath(program));
  const QByteArray name = ProgramName(program).toLocal8Bit();
  if (claim.state == TInstanceClaim::RunningElsewhere) {
    std::fprintf(stderr, "%s: already running in this session (without a session bus it can't be asked to show "
                 "its window)\n", name.constData());
    return ExitRefused;
  }
  if (claim.state == TInstanceClaim::RunningOnBus) {
    // Started with the session while the user had started it already: nothing to show.
    if (arguments.tray) return ExitDone;
    QString error;
    if (TInstanceClient(program, bus).Activate(error)) return ExitDone;
    std::fprintf(stderr, "%s: already running, but it did not show its window: %s\n", name.constData(),
                 qPrintable(error));
    return ExitRefused;
  }
  QStringList notes;
  TMainFormOptions options = LocatedOptions(program, makeBackend, notes);
  options.completeAfterFirstPaint = true;
  options.buildTabsWhenShown = true;
  // The demo's game: the window learns of it as of any program, from the rules.
  TSimulatedProcessSource* game = nullptr;
  if (arguments.simulateGame) {
    auto source = std::make_unique<TSimulatedProcessSource>();
    game = source.get();
    options.processSource = std::move(source);
  }
  options.startInTray = arguments.tray;
  TMainForm mainForm(std::move(options));
  TWindowInstanceHost host(mainForm);
  service.SetHost(host);
  if (!claim.problem.isEmpty()) mainForm.SetSysLog(claim.problem);
  for (const QString& note : notes) mainForm.SetSysLog(note);
  if (windowCreated) windowCreated(mainForm);
  mainForm.ShowAtStart();
  if (game) {
    TMainForm* form = &mainForm;
    QTimer::singleShot(SimulatedGameStartMs, form, [form, game, name = *arguments.simulateGame] {
      const qint64 pid = game->Start(name);
      QTimer::singleShot(SimulatedGameRunMs, form, [game, pid] { game->End(pid); });
    });
  }
  return app.exec();
}

int RunCommandLineCommand(char* argv[], TProgram program, const TArguments& arguments,
                          const TBackendFactory& makeBackend) {
  // Without a running copy the window is made but never shown: Qt's offscreen platform needs no
  // display. Given as an argument, not in the environment, which a --with-profile command inherits.
  char platform[] = "-platform", offscreen[] = "offscreen";
  char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
  int qtArgc = 3;
  QApplication app(qtArgc, qtArgv);
  QString outText;
  int status = ExitDone;
  {
    QTextStream out(&outText), err(stderr);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    TInstanceClient running(program, bus);
    // Without a session bus, a copy that runs holds the lock and can't be reached: the command
    // would take the devices from under it.
    QString lockProblem;
    const std::unique_ptr<TInstanceLock> lock =
        bus.isConnected() ? nullptr : TInstanceLock::Take(InstanceLockPath(program), lockProblem);
    if (running.Running()) {
      status = RunCommand(arguments, running, out, err);
    } else if (!bus.isConnected() && !lock && lockProblem.isEmpty()) {
      err << ProgramName(program) << ": already running in this session, and without a session bus it can't be "
          << "given the command\n";
      return ExitRefused;
    } else {
      // A refusal is the command's line; no message box waits for someone to close it.
      SetMessageBoxHandler([](QWidget*, TMessageKind, const QString&, const QString&) {});
      // The window is made, never shown, for each command: the same checks and packets as the
      // running window's. It moves this process to the log folder; the command of --with-profile
      // runs where it was started.
      const QString startFolder = QDir::currentPath();
      THeadlessCommands headless([program, makeBackend] {
        QStringList notes;
        TMainFormOptions options = LocatedOptions(program, makeBackend, notes);
        options.loadStoredProfile = false;
        options.processSource = std::make_unique<TSimulatedProcessSource>();  // no game switches it meanwhile
        auto form = std::make_unique<TMainForm>(std::move(options));
        for (const QString& note : notes) form->SetSysLog(note);
        return form;
      });
      status = RunCommand(arguments, headless, out, err, startFolder);
    }
  }
  // Standard output may be a full disk or /dev/full.
  const QByteArray bytes = outText.toUtf8();
  if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: could not write to standard output\n", qPrintable(ProgramName(program)));
    return arguments.command == TCommandKind::WithProfile ? status : ExitOutputFailed;
  }
  return status;
}

}  // namespace brevak
