#include "app/uProgram.h"

#include <vector>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/fMain.h"
#include "app/uLocations.h"

namespace brevak {

int RunWindow(char* argv[], TProgram program, const TArguments& arguments, const TBackendFactory& makeBackend,
              const std::function<void()>& windowCreated) {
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
  options.demo = program == TProgram::Demo;
  TMainForm mainForm(std::move(options));
  if (!logFolderProblem.isEmpty()) mainForm.SetSysLog(logFolderProblem);
  if (!locations.warning.isEmpty()) mainForm.SetSysLog(locations.warning);
  mainForm.SetSysLog(QStringLiteral("Settings file: ") + QDir::toNativeSeparators(locations.settingsFile) +
                     QStringLiteral("; log folder: ") + QDir::toNativeSeparators(QDir::currentPath()));
  if (windowCreated) windowCreated();
  mainForm.show();
  return app.exec();
}

}  // namespace brevak
