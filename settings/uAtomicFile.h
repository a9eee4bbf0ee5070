#pragma once

#include <QByteArray>
#include <QString>

namespace brevak {

// Replaces the content of `path` with `bytes` in full or not at all: the bytes go to a temporary
// file that is renamed into place once complete, so until then the old file, if any, stays as it
// was, and a failed write leaves nothing behind. Empty on success, else the file system's reason.
// The program's own files (its settings, the game rules) make their folder first: a fresh install
// has none of them yet. A file at a place the user chose fails where its folder has gone.
enum class TMissingFolder { Fail, Make };
QString ReplaceFileContent(const QString& path, const QByteArray& bytes, TMissingFolder missing = TMissingFolder::Fail);

}  // namespace brevak
