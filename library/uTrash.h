#pragma once
// The desktops' shared trash: a deleted file goes to the trash folder's "files", and a line in its
// "info" says where it came from and when, so the desktop's file manager can put it back.

#include <QDateTime>
#include <QString>

namespace brevak {

struct TTrashResult {
  enum class TOutcome {
    Trashed,  // the file is in the trash
    NoTrash,  // there is no trash for this file (none on this system, or on another drive): nothing changed
    Failed,   // the file could not be moved: nothing changed
  };
  TOutcome outcome = TOutcome::Failed;
  QString message;  // why, unless trashed
};

// Moves `path` into `trashFolder` (the XDG data folder's "Trash"; empty where there is none), making
// its folders when missing. A name the trash holds already gets a number: "name (2).json".
// `deletedAt` is the deletion's local time as the info line records it.
TTrashResult MoveToTrash(const QString& trashFolder, const QString& path, const QDateTime& deletedAt);

}  // namespace brevak
