// Where the store keeps its settings: the INI path rules, special folders, reopening after a
// property change, and registry mode (the file-backed stand-in on this system).

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/SettingsTestUtil.h"
#include "settings/uMarlConfigFile.h"

namespace brevak {
namespace {

using test::ScopedEnv;
using test::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The fallback file name is the executable's name minus its last extension, plus ".ini";
// completeBaseName keeps earlier dots, so "a.b.exe" gives "a.b.ini".
QString ExecutableIniName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".ini";
}

struct BareNameCase {
  const char* name;
  const char* path;
  const char* fileName;  // empty: the executable's name with ".ini"
};

class BareNameTest : public ::testing::TestWithParam<BareNameCase> {};

TEST_P(BareNameTest, ResolvesBesideTheExecutable) {
  const BareNameCase& c = GetParam();
  // The first character of fileName is tested, so the Empty case, whose fileName is "", expects
  // the executable's INI name.
  const QString fileName = *c.fileName ? QString(c.fileName) : ExecutableIniName();
  TMarlConfig config;
  config.setPath(c.path);
  // Right after setPath, Path() still reports the text exactly as given.
  EXPECT_EQ(config.Path(), c.path) << "resolved only when the storage opens";

  // Any access opens the storage, and only then is the path resolved; here a lookup of a key that
  // is never written is enough.
  config.ValueExists("Themes", "Active");
  // A bare name goes beside the executable, with its extension replaced or added:
  // "brevak-cfg-test.txt" and "brevak-cfg-test" both end as "brevak-cfg-test.ini".
  EXPECT_EQ(config.Path(), QDir(QCoreApplication::applicationDirPath()).filePath(fileName));
}

// The last argument names each instance after its case's name field, so a failure shows, say,
// Paths/BareNameTest.NoExtension.
INSTANTIATE_TEST_SUITE_P(
    Paths, BareNameTest,
    ::testing::Values(BareNameCase{"IniName", "brevak-cfg-test.ini", "brevak-cfg-test.ini"},
                      BareNameCase{"OtherExtension", "brevak-cfg-test.txt", "brevak-cfg-test.ini"},
                      BareNameCase{"NoExtension", "brevak-cfg-test", "brevak-cfg-test.ini"},
                      BareNameCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a bare name, a path with a folder keeps its own extension (".cfg" stays), and the first
// write creates the file there.
TEST(StorageLocationTest, PathWithAFolderIsTakenWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("brevak.cfg");
  TMarlConfig config;
  config.setPath(path);

  config.WriteInteger("Themes", "Active", 1);
  EXPECT_EQ(config.Path(), path);
  EXPECT_TRUE(QFile::exists(path));
}

// The second setPath must drop what was read from a.ini; were the old contents kept, the second
// read would still give 1.
TEST(StorageLocationTest, ChangingAPropertyReopensTheStorage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(WriteFileBytes(dir.filePath("a.ini"), "[Themes]\r\nActive=1\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir.filePath("b.ini"), "[Themes]\r\nActive=2\r\n"));
  TMarlConfig config;

  config.setPath(dir.filePath("a.ini"));
  EXPECT_EQ(config.ReadInteger("Themes", "Active", 0), 1);
  config.setPath(dir.filePath("b.ini"));
  EXPECT_EQ(config.ReadInteger("Themes", "Active", 0), 2);
  EXPECT_EQ(config.Path(), dir.filePath("b.ini"));
}

struct SpecialFolderCase {
  const char* name;
  TRzSpecialFolder folder;
  const char* environmentVariable;  // the XDG base folder it maps to
};

class SpecialFolderTest : public ::testing::TestWithParam<SpecialFolderCase> {};

// With the XDG variable pointed at a temporary folder, a relative path lands under it with its
// subfolders, but its extension becomes ".ini"; a store given no path uses the executable's INI
// name in that folder.
TEST_P(SpecialFolderTest, HoldsTheSubfolderChainAndTheIniFile) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  // The variable is set before either store opens, and it is put back when the test ends.
  const ScopedEnv env(GetParam().environmentVariable, base.path());
  TMarlConfig config;
  config.setSpecialFolder(GetParam().folder);
  config.setPath("Maker/Brevak/brevak.cfg");

  config.WriteInteger("Themes", "Active", 1);
  EXPECT_EQ(config.Path(), base.filePath("Maker/Brevak/brevak.ini"));
  EXPECT_TRUE(QFile::exists(config.Path()));

  TMarlConfig unnamed;
  unnamed.setSpecialFolder(GetParam().folder);
  // The read alone opens the storage, which is what resolves Path().
  unnamed.ReadInteger("Themes", "Active", 0);
  EXPECT_EQ(unnamed.Path(), base.filePath(ExecutableIniName()));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SpecialFolderTest,
    ::testing::Values(
        SpecialFolderCase{"Roaming", TRzSpecialFolder::sfUserAppDataRoaming, "XDG_CONFIG_HOME"},
        SpecialFolderCase{"Local", TRzSpecialFolder::sfUserAppDataLocal, "XDG_DATA_HOME"}),
    [](const auto& info) { return std::string(info.param.name); });

class RegistryModeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FHome.isValid()); }

  // A store in registry mode, otherwise at its defaults.
  static void UseRegistry(TMarlConfig& config) { config.setPathType(TRzPathType::ptRegistry); }

  QTemporaryDir FHome;
  // Members are built in declaration order, so FHome exists before XDG_CONFIG_HOME is pointed at
  // it, and the variable is restored before the folder is removed.
  const ScopedEnv FConfigHome{"XDG_CONFIG_HOME", FHome.path()};
};

TEST_F(RegistryModeTest, KeepsValuesUnderTheApplicationsKeySharedBetweenStores) {
  TMarlConfig writer, reader;
  UseRegistry(writer);
  UseRegistry(reader);

  writer.WriteString("General", "Name", "x");
  writer.WriteBool("General", "AnimatedWheel", true);
  writer.WriteInteger("Themes", "Active", 1);
  // With default settings the key is "\Software\Temp\" plus the application name, which the
  // running QCoreApplication supplies.
  EXPECT_EQ(writer.Path(), "\\Software\\Temp\\" + QCoreApplication::applicationName());

  EXPECT_TRUE(reader.ReadBool("General", "AnimatedWheel", false));
  EXPECT_EQ(reader.ReadInteger("Themes", "Active", 0), 1);
  writer.WriteInteger("Themes", "Active", 0);
  // The reader passes 1 as its default, so only a fresh read of the writer's 0 can pass.
  EXPECT_EQ(reader.ReadInteger("Themes", "Active", 1), 0) << "no stale copy in the reader";

  // Names come back in ascending order as name=value lines, the Boolean as 1; ElementsAre checks
  // that order, while sections are compared unordered.
  EXPECT_THAT(reader.ReadSectionValues("General"), ElementsAre("AnimatedWheel=1", "Name=x"));
  EXPECT_THAT(reader.ReadSections(), UnorderedElementsAre("General", "Themes"));

  // Erasing through the writer removes the section for the reader too, and its values fall back to
  // their defaults.
  writer.EraseSection("General");
  EXPECT_FALSE(reader.SectionExists("General"));
  EXPECT_FALSE(reader.ReadBool("General", "AnimatedWheel", false));
  EXPECT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/" + ExecutableIniName()))
      << "registry mode writes no INI file";
}

// The value written under the current-user root and default key is seen neither under the
// local-machine root nor under another key, so both readers get their default 5.
TEST_F(RegistryModeTest, RootsAndKeysAreSeparate) {
  TMarlConfig currentUser, localMachine, otherKey;
  for (TMarlConfig* config : {&currentUser, &localMachine, &otherKey}) UseRegistry(*config);
  localMachine.setRegKey(TRzRegKey::hkeyLocalMachine);
  otherKey.setPath("\\Software\\Other\\");

  currentUser.WriteInteger("Themes", "Active", 1);
  EXPECT_EQ(localMachine.ReadInteger("Themes", "Active", 5), 5);
  EXPECT_EQ(otherKey.ReadInteger("Themes", "Active", 5), 5);
}

// With read-only access the write throws ERegistryException and leaves nothing behind, so the read
// still gives the default.
TEST_F(RegistryModeTest, WithoutSetValueAccessWritesRaise) {
  TMarlConfig config;
  UseRegistry(config);
  config.setRegAccess(TRzRegAccessKey::keyRead);

  EXPECT_THROW(config.WriteInteger("Themes", "Active", 1), ERegistryException);
  EXPECT_EQ(config.ReadInteger("Themes", "Active", 5), 5);
}

}  // namespace
}  // namespace brevak
