#pragma once
// The profile library: profile files the user keeps by name in one folder, each with the firmware
// it came from, its date and a note the user may edit. An entry is the file "<name>.json"; its
// text is a profile file as File › Export profile writes it, so an entry exported is a profile file
// and a profile file imported is an entry.
//
// Every call works on the disk and may take a while: call it off the window's thread, one call at
// a time. No call leaves a half-written file: a file is replaced whole or not at all, and a call
// that gives a message has changed nothing.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "wheelbase/uProfileFile.h"

namespace brevak {

struct TLibraryEntry {
  QString name;
  QString path;
  TProfileHeader header;  // firmware version, date and note
  QString error;          // why the file can't be used (damaged, unreadable), empty when it can
};

struct TLibraryResult {
  QString error;  // empty on success
  QString name;   // the entry the call made (duplicate, import)
  bool Ok() const { return error.isEmpty(); }
};

struct TLibraryDeletion {
  enum class TOutcome {
    Trashed,  // in the desktop's trash
    Deleted,  // gone, as asked
    NoTrash,  // there is no trash for it: nothing changed; delete it only if the user says so
    Failed,   // nothing changed
  };
  TOutcome outcome = TOutcome::Failed;
  QString message;  // why, unless trashed or deleted
};

// The longest name an entry may have, in characters.
inline constexpr int MaxEntryNameLength = 100;

// Why `name` can't name an entry, empty when it can: it is empty or too long, begins with a dot or a
// space, ends with a space or dot, or holds a character some file system refuses (/ \ : * ? " < > |
// and control characters).
QString EntryNameError(const QString& name);

// A name an entry can have, made from `text` (an imported file's name): the characters
// EntryNameError refuses become "_", the dots and spaces around it go, the rest is cut to length.
QString SafeEntryName(const QString& text);

class TProfileLibrary {
 public:
  // `folder` is made when the first entry is saved. `trashFolder` is the user's trash, empty where
  // there is none.
  TProfileLibrary(QString folder, QString trashFolder);

  const QString& Folder() const { return folder_; }

  // The entries, by name; damaged files are listed with their error so they can be deleted.
  std::vector<TLibraryEntry> Entries() const;

  // `profile` (a profile file's text) as the entry `name`; an entry of that name is replaced only
  // when `replace` says so.
  TLibraryResult Save(const QString& name, const QByteArray& profile, bool replace) const;
  // The entry's text, checked to be a profile file; the caller checks its fields against the wheel
  // base's ranges (ReadProfile) before using any of them.
  TFileContent Load(const QString& name) const;
  TLibraryResult Rename(const QString& from, const QString& to) const;
  // A copy named "<name> (2)" (or the next free number).
  TLibraryResult Duplicate(const QString& name) const;
  TLibraryResult SetNote(const QString& name, const QString& note) const;
  // To the trash, or with `permanently` gone at once.
  TLibraryDeletion Delete(const QString& name, bool permanently) const;
  // Copies the profile file at `path` into the library under its own name (made safe, with a number
  // when taken).
  TLibraryResult Import(const QString& path) const;
  TLibraryResult Export(const QString& name, const QString& path) const;

 private:
  QString PathOf(const QString& name) const;
  // The entry's text when the entry exists and is a profile file, else the message.
  TFileContent Read(const QString& name) const;
  QString FreeName(const QString& wanted) const;
  TLibraryResult Write(const QString& name, const QByteArray& profile) const;

  QString folder_;
  QString trashFolder_;
};

}  // namespace brevak
