#include "settings/uAtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace brevak {

QString ReplaceFileContent(const QString& path, const QByteArray& bytes, TMissingFolder missing) {
  // A folder that can't be made fails the open below with the file system's reason.
  if (missing == TMissingFolder::Make) QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  // Unbuffered, so a short write (disk full) shows in write()'s count: commit() overlooks errors
  // of the final buffer flush and would rename a truncated file into place. Without commit() the
  // temporary file is discarded.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  if (file.write(bytes) != bytes.size()) {
    const QString error = file.errorString();
    file.cancelWriting();
    return error;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace brevak
