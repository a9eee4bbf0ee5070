// Where each kind of file dialog starts: the documents folder at first, then the folder last used
// for that kind, kept in the settings file; a folder that is gone no longer counts.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "settings/uMarlConfigFile.h"
#include "settings/uRecentFolders.h"

namespace brevak {
namespace {

class RecentFoldersTest : public ::testing::Test {
 protected:
  RecentFoldersTest() {
    QDir(dir.path()).mkpath(QStringLiteral("documents"));
    QDir(dir.path()).mkpath(QStringLiteral("profiles"));
    settings.setPath(IniPath());
  }
  QString IniPath() const { return dir.filePath(QStringLiteral("settings.ini")); }
  QString Documents() const { return dir.filePath(QStringLiteral("documents")); }
  QString Profiles() const { return dir.filePath(QStringLiteral("profiles")); }

  QTemporaryDir dir;
  TMarlConfig settings;
};

TEST_F(RecentFoldersTest, EachKindStartsWhereItWasLastUsedAndTheSettingsFileKeepsIt) {
  TRecentFolders folders(settings, Documents());
  EXPECT_EQ(folders.Folder(TFileKind::Profile), Documents());

  folders.Remember(TFileKind::Profile, Profiles() + QStringLiteral("/mine.json"));
  folders.Remember(TFileKind::Diagnostics, QString());  // cancelled: nothing changes
  EXPECT_EQ(folders.Suggested(TFileKind::Profile, QStringLiteral("profile-2.json")),
            Profiles() + QStringLiteral("/profile-2.json"));
  EXPECT_EQ(folders.Folder(TFileKind::Diagnostics), Documents());
  EXPECT_EQ(folders.Folder(TFileKind::Recording), Documents());

  // The next start reads it from the file.
  TMarlConfig again;
  again.setPath(IniPath());
  EXPECT_EQ(again.ReadString(QStringLiteral("Folders"), QStringLiteral("Profiles"), QString()), Profiles());
  EXPECT_EQ(TRecentFolders(again, Documents()).Folder(TFileKind::Profile), Profiles());
}

TEST_F(RecentFoldersTest, AFolderThatIsGoneOrNoFolderStartsInTheDocuments) {
  TRecentFolders folders(settings, Documents());
  folders.Remember(TFileKind::Recording, Profiles() + QStringLiteral("/drive.csv"));
  ASSERT_TRUE(QDir(Profiles()).removeRecursively());
  EXPECT_EQ(folders.Folder(TFileKind::Recording), Documents());

  settings.WriteString(QStringLiteral("Folders"), QStringLiteral("Pictures"), IniPath());  // a file, edited in by hand
  EXPECT_EQ(folders.Folder(TFileKind::Picture), Documents());
}

}  // namespace
}  // namespace brevak
