#include "app/uProgram.h"

#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "app/fMain.h"
#include "app/uLocations.h"
#include "games/uSimulatedProcessSource.h"

namespace brevak {

namespace {
constexpr int SimulatedGameStartMs = 5000;
constexpr int SimulatedGameRunMs = 60000;
}  // namespace

int RunWindow(char* argv[], TProgram program, const TArguments& arguments, const TBackendFactory& makeBackend,
              const std::function<void(TMainForm& window)>& windowCreated) {
  // Qt sees only its own options: a value of ours such as "--replay -reverse" is no option of Qt's.
  std::vector<char*> qtArgv{argv[0]};
  for (const int index : arguments.qtArgumentIndexes) qtArgv.push_back(argv[index + 1]);
  qtArgv.push_back(nullptr);
  int qtArgc = static_cast<int>(qtArgv.size()) - 1;
  QApplication app(qtArgc, qtArgv.data());
  const TLocations locations = ResolveLocations(CurrentLocationInputs());
  // The logs are written relative to the working folder: an installed program moves there.
  QString logFolderProblem;
  if (!QDir().mkpath(locations.logFolder) || !QDir::setCurrent(locations.logFolder))
    logFolderProblem = QStringLiteral("Could not use the log folder ") + QDir::toNativeSeparators(locations.logFolder);
  QDir().mkpath(QFileInfo(locations.settingsFile).absolutePath());

  TMainFormOptions options;
  options.hidBackend = makeBackend();
  options.settingsPath = locations.settingsFile;
  options.completeAfterFirstPaint = true;
  options.buildTabsWhenShown = true;
  options.profileLibrary = locations.profileLibrary;
  options.trashFolder = locations.trashFolder;
  // The demo's game: the window learns of it as of any program, from the rules.
  TSimulatedProcessSource* game = nullptr;
  if (arguments.simulateGame) {
    auto source = std::make_unique<TSimulatedProcessSource>();
    game = source.get();
    options.processSource = std::move(source);
  }
  options.startInTray = arguments.tray;
  options.demo = program == TProgram::Demo;
  TMainForm mainForm(std::move(options));
  if (!logFolderProblem.isEmpty()) mainForm.SetSysLog(logFolderProblem);
  if (!locations.warning.isEmpty()) mainForm.SetSysLog(locations.warning);
  mainForm.SetSysLog(QStringLiteral("Settings file: ") + QDir::toNativeSeparators(locations.settingsFile) +
                     QStringLiteral("; log folder: ") + QDir::toNativeSeparators(QDir::currentPath()));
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

}  // namespace brevak
