// A settings file that can't be written: the write raises, the value stays in memory, and the
// file that was there before is left exactly as it was.

#include <csignal>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "settings/SettingsTestUtil.h"
#include "settings/uMarlConfigFile.h"

namespace brevak {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

TEST(IniWriteFailureTest, UnwritableLocationRaisesAndKeepsTheValueInMemory) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A folder that is really a regular file can't hold the settings file, whoever runs the test.
  ASSERT_TRUE(WriteFileBytes(dir.filePath("blocker"), "not a folder"));
  const QString path = dir.filePath("blocker/brevak.ini");
  TMarlConfig config;
  config.setPath(path);

  try {
    config.WriteInteger("Themes", "Active", 1);
    FAIL() << "the write must raise";
  } catch (const EIniFileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(QDir::toNativeSeparators(path).toStdString()),
              std::string::npos)
        << e.what();
  }
  EXPECT_THROW(config.WriteBool("General", "AnimatedWheel", true), EIniFileWriteError);

  EXPECT_EQ(config.ReadInteger("Themes", "Active", 0), 1);
  EXPECT_TRUE(config.ReadBool("General", "AnimatedWheel", false));
}

// Ways to make rewriting an existing file fail part of the way through.
enum class WriteFailure { ReadOnlyFolder, FileSizeLimit };

class ForcedWriteFailure {
 public:
  ForcedWriteFailure(WriteFailure kind, const QString& folder) : FKind(kind), FFolder(folder) {
    if (FKind == WriteFailure::ReadOnlyFolder) {
      QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::ExeOwner);
      // Permission bits don't stop a privileged user.
      QFile probe(QDir(FFolder).filePath("probe"));
      FEffective = !probe.open(QIODevice::WriteOnly);
      if (!FEffective) probe.remove();
    } else {
      // Like a full disk: every file write past a few bytes fails, for root too.
      FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
      getrlimit(RLIMIT_FSIZE, &FOldLimit);
      rlimit limit = FOldLimit;
      limit.rlim_cur = 8;
      FEffective = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
  }
  ~ForcedWriteFailure() {
    if (FKind == WriteFailure::ReadOnlyFolder) {
      QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
      setrlimit(RLIMIT_FSIZE, &FOldLimit);
      std::signal(SIGXFSZ, FOldSignal);
    }
  }
  ForcedWriteFailure(const ForcedWriteFailure&) = delete;
  ForcedWriteFailure& operator=(const ForcedWriteFailure&) = delete;

  bool Effective() const { return FEffective; }

 private:
  WriteFailure FKind;
  QString FFolder;
  bool FEffective = false;
  rlimit FOldLimit{};
  void (*FOldSignal)(int) = nullptr;
};

class IniRewriteFailureTest : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(IniRewriteFailureTest, LeavesTheOldFileIntact) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath("settings");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = QDir(folder).filePath("brevak.ini");
  const QByteArray before = "[Themes]\r\nActive=1\r\n\r\n";
  ASSERT_TRUE(WriteFileBytes(path, before));
  TMarlConfig config;
  config.setPath(path);
  ASSERT_EQ(config.ReadInteger("Themes", "Active", 0), 1);

  bool raised = false;
  {
    ForcedWriteFailure failure(GetParam(), folder);
    if (!failure.Effective()) GTEST_SKIP() << "this user can't be stopped from writing";
    try {
      config.WriteString("Themes", "Note", QString(200, u'x'));
    } catch (const EIniFileWriteError&) {
      raised = true;
    }
  }

  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"brevak.ini"})
      << "no temporary file is left behind";
  EXPECT_EQ(config.ReadString("Themes", "Note", {}), QString(200, u'x'));
}

INSTANTIATE_TEST_SUITE_P(Failures, IniRewriteFailureTest,
                         ::testing::Values(WriteFailure::ReadOnlyFolder,
                                           WriteFailure::FileSizeLimit),
                         [](const auto& info) {
                           return std::string(info.param == WriteFailure::ReadOnlyFolder
                                                  ? "ReadOnlyFolder"
                                                  : "FileSizeLimit");
                         });

}  // namespace
}  // namespace brevak
