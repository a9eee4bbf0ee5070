#include "app/uLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace brevak {

namespace {

// An XDG folder variable counts only when it holds an absolute path; otherwise the default
// below the home folder applies.
QString XdgFolder(const QString& variable, const QString& home, const QString& fallbackBelowHome) {
  if (!variable.isEmpty() && QDir::isAbsolutePath(variable)) return QDir::cleanPath(variable);
  if (home.isEmpty() || !QDir::isAbsolutePath(home)) return {};
  return QDir::cleanPath(home + QLatin1Char('/') + fallbackBelowHome);
}

}  // namespace

TLocations ResolveLocations(const TLocationInputs& inputs) {
  const QFileInfo executable(inputs.executablePath);
  const QString name = executable.completeBaseName();
  const QString besideExecutable = executable.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".ini");

  TLocations locations;
  const QString config = XdgFolder(inputs.xdgConfigHome, inputs.home, QStringLiteral(".config"));
  const QString state = XdgFolder(inputs.xdgStateHome, inputs.home, QStringLiteral(".local/state"));
  // Without any per-user folder the portable rule is the only one left.
  if (inputs.executableFolderWritable || config.isEmpty() || state.isEmpty()) {
    locations.portable = true;
    locations.settingsFile = besideExecutable;
    locations.logFolder = QDir::cleanPath(inputs.workingFolder);
    return locations;
  }
  locations.settingsFile = config + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".ini");
  locations.logFolder = state + QLatin1Char('/') + name;
  return locations;
}

bool FolderIsWritable(const QString& folder) {
#if defined(__unix__)
  // The permission the system would check on creating a file, for this user.
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
#else
  return QFileInfo(folder).isWritable();
#endif
}

TLocationInputs CurrentLocationInputs() {
  TLocationInputs inputs;
  inputs.executablePath = QCoreApplication::applicationFilePath();
  inputs.executableFolderWritable = FolderIsWritable(QCoreApplication::applicationDirPath());
  inputs.workingFolder = QDir::currentPath();
#if defined(_WIN32)
  // The per-user folders of Windows take the place of the XDG ones.
  inputs.home = QDir::homePath();
  inputs.xdgConfigHome = qEnvironmentVariable("APPDATA");
  inputs.xdgStateHome = qEnvironmentVariable("LOCALAPPDATA");
#else
  inputs.home = qEnvironmentVariable("HOME");
  inputs.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  inputs.xdgStateHome = qEnvironmentVariable("XDG_STATE_HOME");
#endif
  return inputs;
}

}  // namespace brevak
