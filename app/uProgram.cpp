#include "app/uProgram.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "app/fMain.h"
#include "app/uLocations.h"
#include "app/uVersion.h"

namespace brevak {

int RunProgram(int argc, char* argv[], const TBackendFactory& makeBackend,
               const std::function<void()>& windowCreated, const TOwnOptions& own) {
  // The command line is answered before any application object exists: no display is needed.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
  {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const auto exitCode = RunCommandLine(arguments, program, GetFileVersion(), makeBackend, out, err, own))
      return *exitCode;
  }

  QApplication app(argc, argv);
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
