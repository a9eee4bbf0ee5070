#pragma once
// Where each file dialog starts: the folder the user last took a file of that kind from or put
// one in, kept in the settings store (section "Folders"), and the user's documents folder the
// first time or once the remembered folder is gone.

#include <QString>

namespace brevak {

class TMarlConfig;

// The kinds of file the dialogs ask for; a kind shares its folder between reading and writing.
enum class TFileKind { Profile, Diagnostics, Recording, Picture, DebugLog };

// The user's documents folder, or the home folder where there is none.
QString UserDocumentsFolder();

class TRecentFolders {
 public:
  // `documents`: where a kind never used before starts.
  explicit TRecentFolders(TMarlConfig& settings, QString documents = UserDocumentsFolder());

  // The settings key that keeps a kind's folder ("Profiles", "Recordings", ...).
  static QString Key(TFileKind kind);
  // The folder the next dialog for `kind` starts in.
  QString Folder(TFileKind kind);
  // `fileName` in that folder: what a dialog suggests.
  QString Suggested(TFileKind kind, const QString& fileName);
  // A file the user chose (empty: the dialog was cancelled, nothing changes): its folder is where
  // the next dialog for `kind` starts.
  void Remember(TFileKind kind, const QString& chosen);

 private:
  TMarlConfig& FSettings;
  QString FDocuments;
};

}  // namespace brevak
