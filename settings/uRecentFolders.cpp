#include "settings/uRecentFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

#include "settings/uMarlConfigFile.h"

namespace brevak {

namespace {
const QString FoldersSection = QStringLiteral("Folders");
}  // namespace

QString UserDocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

TRecentFolders::TRecentFolders(TMarlConfig& settings, QString documents)
    : FSettings(settings), FDocuments(std::move(documents)) {}

QString TRecentFolders::Key(TFileKind kind) {
  switch (kind) {
    case TFileKind::Profile: return QStringLiteral("Profiles");
    case TFileKind::Diagnostics: return QStringLiteral("Diagnostics");
    case TFileKind::Recording: return QStringLiteral("Recordings");
    case TFileKind::Picture: return QStringLiteral("Pictures");
    case TFileKind::DebugLog: return QStringLiteral("DebugLog");
  }
  return QStringLiteral("Other");
}

QString TRecentFolders::Folder(TFileKind kind) {
  const QString folder = FSettings.ReadString(FoldersSection, Key(kind), QString());
  // A folder removed or unmounted since, or a value edited by hand into something else, starts
  // in the documents folder instead.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : FDocuments;
}

QString TRecentFolders::Suggested(TFileKind kind, const QString& fileName) {
  return QDir(Folder(kind)).filePath(fileName);
}

void TRecentFolders::Remember(TFileKind kind, const QString& chosen) {
  if (chosen.isEmpty()) return;
  const QString folder = QFileInfo(chosen).absolutePath();
  if (folder == FSettings.ReadString(FoldersSection, Key(kind), QString())) return;
  try {
    FSettings.WriteString(FoldersSection, Key(kind), folder);
  } catch (const std::exception&) {
    // The store keeps the folder for this session; the file the user chose matters more than where
    // the next dialog starts, so a settings file that can't be written doesn't stop it. The next
    // setting the user changes on purpose reports the file.
  }
}

}  // namespace brevak
