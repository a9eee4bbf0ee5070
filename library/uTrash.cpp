#include "library/uTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace brevak {

namespace {

// Only the user may look into the trash.
bool MakeFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return true;
  return QDir().mkpath(path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A rename moves a file only within one file system; the home trash takes files of that one alone.
bool OnOneDrive(const QString& a, const QString& b) {
#if defined(_WIN32)
  Q_UNUSED(a);
  Q_UNUSED(b);
  return false;
#else
  struct stat first {};
  struct stat second {};
  return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
         first.st_dev == second.st_dev;
#endif
}

}  // namespace

TTrashResult MoveToTrash(const QString& trashFolder, const QString& path, const QDateTime& deletedAt) {
  using TOutcome = TTrashResult::TOutcome;
  const QFileInfo file(path);
  if (!file.exists()) return {TOutcome::Failed, QStringLiteral("\"%1\" does not exist.").arg(path)};
  if (trashFolder.isEmpty()) return {TOutcome::NoTrash, QStringLiteral("This system has no trash.")};
  const QString files = trashFolder + QStringLiteral("/files");
  const QString infos = trashFolder + QStringLiteral("/info");
  if (!MakeFolder(trashFolder) || !MakeFolder(files) || !MakeFolder(infos))
    return {TOutcome::NoTrash, QStringLiteral("The trash \"%1\" could not be made.").arg(trashFolder)};
  if (!OnOneDrive(file.absolutePath(), files))
    return {TOutcome::NoTrash, QStringLiteral("\"%1\" is on another drive than the trash.").arg(path)};

  const QString info = QStringLiteral("[Trash Info]\nPath=%1\nDeletionDate=%2\n")
                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(file.absoluteFilePath(), "/")),
                                deletedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
  const QString base = file.completeBaseName();
  const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
  for (int number = 1; number < 10000; ++number) {
    const QString name = number == 1 ? file.fileName() : QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(suffix);
    const QString target = files + QLatin1Char('/') + name;
    // The info file is made first and only if new: it claims the name against other programs
    // trashing at the same moment.
    QFile infoFile(infos + QLatin1Char('/') + name + QStringLiteral(".trashinfo"));
    if (QFileInfo::exists(target)) continue;
    if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // Only a name another file holds is worth the next number; any other failure (an info
      // folder that may not be written, a full disk) would be the same for every name.
      if (QFileInfo::exists(infoFile.fileName())) continue;
      return {TOutcome::Failed,
              QStringLiteral("\"%1\" could not be moved to the trash: %2").arg(path, infoFile.errorString())};
    }
    const QByteArray infoBytes = info.toUtf8();
    const bool written = infoFile.write(infoBytes) == infoBytes.size() && infoFile.flush();
    QString error = infoFile.errorString();
    infoFile.close();
    QFile moved(path);
    if (written) {
      if (moved.rename(target)) return {TOutcome::Trashed, {}};
      error = moved.errorString();
    }
    infoFile.remove();
    return {TOutcome::Failed, QStringLiteral("\"%1\" could not be moved to the trash: %2").arg(path, error)};
  }
  return {TOutcome::Failed, QStringLiteral("The trash holds too many files named \"%1\".").arg(file.fileName())};
}

}  // namespace brevak
