#pragma once

#include <QByteArray>
#include <QString>

namespace brevak {

// Replaces the content of `path` with `bytes` in full or not at all: the bytes go to a temporary
// file that is renamed into place once complete, so until then the old file, if any, stays as it
// was, and a failed write leaves nothing behind. The file's folder is made first if it doesn't
// exist. Empty on success, else the file system's reason.
QString ReplaceFileContent(const QString& path, const QByteArray& bytes);

}  // namespace brevak
