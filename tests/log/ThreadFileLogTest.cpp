#include "log/uThreadFileLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>
#include <thread>
#include <vector>

namespace brevak {
namespace {

class ThreadFileLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

  QString PathOf(const QString& name) const { return FDir.filePath(name); }

  QByteArray ContentOf(const QString& name) const {
    QFile file(PathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The file's lines, each of which must end in CR LF.
  QStringList LinesOf(const QString& name) const {
    const QString content = QString::fromLocal8Bit(ContentOf(name));
    EXPECT_TRUE(content.isEmpty() || content.endsWith(QStringLiteral("\r\n")));
    QStringList lines = content.split(QStringLiteral("\r\n"));
    lines.removeLast();
    for (const QString& line : lines) EXPECT_FALSE(line.contains(u'\n')) << line.toStdString();
    return lines;
  }

  // "[hh:nn:ss] " cut off; std::nullopt when the line does not start with it.
  static std::optional<QString> WithoutTimePrefix(const QString& line) {
    static const QRegularExpression prefix(QStringLiteral(R"(^\[\d\d(\D)\d\d\1\d\d\] )"));
    const auto match = prefix.match(line);
    if (!match.hasMatch()) return std::nullopt;
    return line.mid(match.capturedLength());
  }

  QTemporaryDir FDir;
};

TEST_F(ThreadFileLogTest, AppendsTimeStampedCrLfLinesToAnExistingFile) {
  {
    QFile file(PathOf("app.log"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier\r\n");
  }
  {
    TThreadFileLog log;
    log.Log(PathOf("app.log"), "first");
    log.Log(PathOf("app.log"), "");
    log.Log(PathOf("app.log"), QString::fromUtf8("d\u00e9j\u00e0 vu"));
  }
  const QStringList lines = LinesOf("app.log");
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "earlier");
  EXPECT_EQ(WithoutTimePrefix(lines[1]), "first");
  EXPECT_EQ(WithoutTimePrefix(lines[2]), "");
  EXPECT_EQ(WithoutTimePrefix(lines[3]), QString::fromUtf8("d\u00e9j\u00e0 vu"));
}

TEST_F(ThreadFileLogTest, WritesEveryQueuedLineInOrderBeforeShutdownEnds) {
  constexpr int kLines = 2000;
  {
    TThreadFileLog log;
    for (int i = 0; i < kLines; ++i) log.Log(PathOf("burst.log"), QString::number(i));
  }  // most lines are still queued here
  const QStringList lines = LinesOf("burst.log");
  ASSERT_EQ(lines.size(), kLines);
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(WithoutTimePrefix(lines[i]), QString::number(i));
}

TEST_F(ThreadFileLogTest, OneWorkerWritesEveryLine) {
  std::vector<std::thread::id> writers;
  {
    TThreadFileLog log([&](const QString&, const QString&) {
      writers.push_back(std::this_thread::get_id());  // safe only while there is one worker
    });
    for (int i = 0; i < 500; ++i) log.Log("any.log", "line");
  }
  ASSERT_EQ(writers.size(), 500u);
  for (const auto& id : writers) ASSERT_EQ(id, writers.front());
  EXPECT_NE(writers.front(), std::this_thread::get_id());
}

TEST_F(ThreadFileLogTest, ResolvesARelativeNameAgainstTheCurrentDirectory) {
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(FDir.path()));
  {
    TThreadFileLog log;
    log.Log("application.log", "here");
  }
  QDir::setCurrent(previous);
  const QStringList lines = LinesOf("application.log");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(WithoutTimePrefix(lines[0]), "here");
}

// Names no one can write to, root included.
class UnwritableLogFile : public ThreadFileLogTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  QString BadName() const {
    const QString name = QString::fromUtf8(GetParam());
    return name.isEmpty() ? name : PathOf(name);
  }
};

TEST_P(UnwritableLogFile, WriteLogLineRaisesAnIoError) {
  EXPECT_THROW(WriteLogLine(BadName(), "lost"), EInOutError);
}

TEST_P(UnwritableLogFile, LineIsDroppedAndTheNextOneIsStillWritten) {
  {
    TThreadFileLog log;
    log.Log(BadName(), "lost");
    log.Log(PathOf("good.log"), "kept");
  }
  const QStringList lines = LinesOf("good.log");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(WithoutTimePrefix(lines[0]), "kept");
}

INSTANTIATE_TEST_SUITE_P(Names, UnwritableLogFile,
                         ::testing::Values("missing/folder/app.log",  // folder does not exist
                                           ".",                       // a folder, not a file
                                           ""));                      // no name at all

}  // namespace
}  // namespace brevak
