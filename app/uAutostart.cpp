#include "app/uAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/uAtomicFile.h"

namespace brevak {

namespace {
// The characters an Exec argument may hold only inside double quotes (tab and newline too, but
// control characters are refused before).
const QString Reserved = QStringLiteral(" \"'\\><~|&;$*?#()`");
// Inside the quotes these take a backslash.
const QString EscapedInQuotes = QStringLiteral("\"`$\\");
}  // namespace

QString AutostartEntryPath(const QString& xdgConfigHome, const QString& home, const QString& program) {
  const QString config =
      QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome : QDir(home).filePath(QStringLiteral(".config"));
  return QDir(config).filePath(QStringLiteral("autostart/") + program + QStringLiteral(".desktop"));
}

std::optional<QString> ExecArgument(const QString& argument) {
  bool quote = argument.isEmpty();
  for (const QChar c : argument) {
    if (c.category() == QChar::Other_Control) return std::nullopt;
    quote = quote || Reserved.contains(c);
  }
  QString exec;
  for (const QChar c : argument) {
    if (quote && EscapedInQuotes.contains(c)) exec += QLatin1Char('\\');
    exec += c;
    if (c == QLatin1Char('%')) exec += c;  // a single % starts a field code
  }
  if (quote) exec = QLatin1Char('"') + exec + QLatin1Char('"');
  // The value is a string of the key file, whose own escape is the backslash.
  return exec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

std::optional<QByteArray> AutostartEntryText(const TAutostartEntry& entry) {
  const std::optional<QString> executable = ExecArgument(entry.executable);
  if (!executable) return std::nullopt;
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=%1\n"
                           "Comment=Starts %1 in the tray when the session starts\n"
                           "Exec=%2 %3\n"
                           "Icon=%4\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n")
                           .arg(entry.name, *executable, entry.option, entry.icon);
  return text.toUtf8();
}

QString WriteAutostartEntry(const QString& path, const QByteArray& text) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return QStringLiteral("Could not make the folder \"%1\".").arg(folder);
  const QString error = ReplaceFileContent(path, text);
  return error.isEmpty() ? QString() : QStringLiteral("Could not write \"%1\": %2").arg(path, error);
}

QString RemoveAutostartEntry(const QString& path) {
  QFile file(path);
  if (!file.exists() || file.remove()) return {};
  return QStringLiteral("Could not remove \"%1\": %2").arg(path, file.errorString());
}

}  // namespace brevak
