#include "app/uLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#if !defined(_WIN32)
#include <pwd.h>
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

bool IsSystemFolder(const QString& folder) {
  const QString path = QDir::cleanPath(folder);
  static const QStringList systemFolders = {QStringLiteral("/usr"), QStringLiteral("/opt"), QStringLiteral("/bin"),
                                            QStringLiteral("/sbin"), QStringLiteral("/lib"), QStringLiteral("/etc"),
                                            QStringLiteral("/var")};
  for (const QString& top : systemFolders)
    if (path == top || path.startsWith(top + QLatin1Char('/'))) return true;
  return false;
}

TLocations ResolveLocations(const TLocationInputs& inputs) {
  const QFileInfo executable(inputs.executablePath);
  const QString name = executable.completeBaseName();
  const QString besideExecutable = executable.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".ini");

  TLocations locations;
  // Root's own folders: $HOME and the XDG variables may still be the user's under `sudo -E`.
  const QString home = inputs.runningAsRoot ? inputs.accountHome : inputs.home;
  const QString config = XdgFolder(inputs.runningAsRoot ? QString() : inputs.xdgConfigHome, home, QStringLiteral(".config"));
  const QString state = XdgFolder(inputs.runningAsRoot ? QString() : inputs.xdgStateHome, home, QStringLiteral(".local/state"));
  const QString data = XdgFolder(inputs.runningAsRoot ? QString() : inputs.xdgDataHome, home, QStringLiteral(".local/share"));
#if !defined(_WIN32)
  // Windows keeps its recycle bin elsewhere; the desktops' shared trash is a Unix folder.
  if (!data.isEmpty()) locations.trashFolder = data + QStringLiteral("/Trash");
#endif
  if (inputs.runningAsRoot)
    locations.warning = QStringLiteral("Running as root: the settings and logs are kept in root's own folders, not in the "
                                       "user's. The udev rule 70-brevak.rules lets the signed-in user use the devices "
                                       "without root.");
  const bool portable = inputs.executableFolderWritable && !inputs.runningAsRoot && !IsSystemFolder(executable.absolutePath());
  // Without any per-user folder the portable rule is the only one left.
  if (portable || config.isEmpty() || state.isEmpty() || data.isEmpty()) {
    locations.portable = true;
    locations.settingsFile = besideExecutable;
    locations.logFolder = QDir::cleanPath(inputs.workingFolder);
    locations.profileLibrary = executable.absolutePath() + QStringLiteral("/profiles");
    return locations;
  }
  locations.settingsFile = config + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".ini");
  locations.logFolder = state + QLatin1Char('/') + name;
  locations.profileLibrary = data + QLatin1Char('/') + name + QStringLiteral("/profiles");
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
  inputs.xdgDataHome = qEnvironmentVariable("APPDATA");
#else
  inputs.home = qEnvironmentVariable("HOME");
  inputs.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  inputs.xdgStateHome = qEnvironmentVariable("XDG_STATE_HOME");
  inputs.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
  inputs.runningAsRoot = ::geteuid() == 0;
  if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir)
    inputs.accountHome = QFile::decodeName(account->pw_dir);
#endif
  return inputs;
}

}  // namespace brevak
