#include "log/uThreadFileLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>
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
    log.LogStamped(PathOf("app.log"), "[01:02:03] stamped where it happened");  // as it stands
    log.Log(PathOf("app.log"), "last");
  }
  const QStringList lines = LinesOf("app.log");
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], "earlier");
  EXPECT_EQ(WithoutTimePrefix(lines[1]), "first");
  EXPECT_EQ(WithoutTimePrefix(lines[2]), "");
  EXPECT_EQ(WithoutTimePrefix(lines[3]), QString::fromUtf8("d\u00e9j\u00e0 vu"));
  EXPECT_EQ(lines[4], "[01:02:03] stamped where it happened");
  EXPECT_EQ(WithoutTimePrefix(lines[5]), "last");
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
    TThreadFileLogOptions options;
    options.writeLine = [&](const QString&, const QString&) {
      writers.push_back(std::this_thread::get_id());  // safe only while there is one worker
    };
    TThreadFileLog log(options);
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

TEST_F(ThreadFileLogTest, RotatesTheNamedFileBySizeKeepingTheNewestCopies) {
  const QString name = PathOf("application.log");
  {
    TLogFiles files({name, 100, 2});
    for (int i = 0; i < 30; ++i) files.Write(name, QStringLiteral("line %1 ....").arg(i, 2, 10, QLatin1Char('0')));
    files.Write(PathOf("other.log"), "never rotated");
  }
  EXPECT_FALSE(QFile::exists(name + ".3"));
  QStringList kept;
  for (const QString& file : {QStringLiteral("application.log.2"), QStringLiteral("application.log.1"),
                              QStringLiteral("application.log")}) {
    EXPECT_LE(ContentOf(file).size(), 100) << file.toStdString();
    kept += LinesOf(file);
  }
  // The newest lines, in order, without a gap.
  ASSERT_GE(kept.size(), 6);
  for (qsizetype i = 0; i < kept.size(); ++i)
    EXPECT_EQ(kept[i], QStringLiteral("line %1 ....").arg(30 - kept.size() + i, 2, 10, QLatin1Char('0')));
  EXPECT_EQ(LinesOf("other.log"), QStringList{"never rotated"});
}

// The disk stalls (the writer waits at a gate) while a device streams: its report lines beyond the
// queue's bound are dropped and counted; every other line is written. In the program's log the
// count is a line of its own, in a trace (no time stamps) a remark.
TEST_F(ThreadFileLogTest, WhenTheDiskFallsBehindOnlyDroppableLinesAreDroppedAndCounted) {
  struct TForm {
    bool timePrefix;
    QString notePrefix;
  };
  for (const TForm& form : {TForm{true, {}}, TForm{false, QStringLiteral("# ")}}) {
    SCOPED_TRACE(form.timePrefix ? "log" : "trace");
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool open = false;
    QStringList written;
    uint64_t dropped = 0;
    {
      TThreadFileLogOptions options;
      options.maxQueuedBytes = 4000;
      options.timePrefix = form.timePrefix;
      options.droppedNotePrefix = form.notePrefix;
      options.writeLine = [&](const QString&, const QString& text) {
        std::unique_lock lock(gateLock);
        gateOpened.wait(lock, [&] { return open; });
        written << (form.timePrefix ? *WithoutTimePrefix(text) : text);
      };
      TThreadFileLog log(options);
      for (int i = 0; i < 200; ++i) {
        log.Log("app.log", QStringLiteral("report %1").arg(i), TLogLine::Droppable);
        if (i % 20 == 0) log.Log("app.log", QStringLiteral("status %1").arg(i));
      }
      dropped = log.DroppedLines();
      {
        std::lock_guard lock(gateLock);
        open = true;
      }
      gateOpened.notify_all();
    }
    EXPECT_GT(dropped, 0u);
    for (int i = 0; i < 200; i += 20) EXPECT_TRUE(written.contains(QStringLiteral("status %1").arg(i))) << i;
    const qsizetype reports = written.filter(QRegularExpression(QStringLiteral("^report \\d+$"))).size();
    EXPECT_EQ(uint64_t(reports) + dropped, 200u);
    const QRegularExpression note(u'^' + QRegularExpression::escape(form.notePrefix) + QStringLiteral(R"((\d+) report lines dropped$)"));
    uint64_t counted = 0;
    for (const QString& line : written)
      if (const QRegularExpressionMatch match = note.match(line); match.hasMatch()) counted += match.captured(1).toULongLong();
    EXPECT_EQ(counted, dropped);
  }
}

// A full disk: the first failure is reported once, the program's other files go on, and once
// there is room again the file is written and that is reported too.
TEST_F(ThreadFileLogTest, FullDiskIsReportedOnceAndRecoveredFrom) {
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(QFile::link("/dev/full", PathOf("app.log")));
  std::mutex lock;
  std::vector<QString> events;
  {
    TThreadFileLogOptions options;
    options.onWriteFailed = [&](const QString&, const QString& error) {
      std::lock_guard guard(lock);
      events.push_back(error);
    };
    TThreadFileLog log(options);
    for (int i = 0; i < 5; ++i) log.Log(PathOf("app.log"), "lost");
    log.Log(PathOf("debug.log"), "kept");
    // The debug log's line comes after the lost ones: once it is written, they have been tried.
    for (int wait = 0; wait < 1000 && ContentOf("debug.log").isEmpty(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(QFile::remove(PathOf("app.log")));  // room again
    log.Log(PathOf("app.log"), "written");
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].contains("No space left on device")) << events[0].toStdString();
  EXPECT_TRUE(events[1].isEmpty());
  EXPECT_EQ(LinesOf("debug.log").size(), 1);
  ASSERT_EQ(LinesOf("app.log").size(), 1);
  EXPECT_EQ(WithoutTimePrefix(LinesOf("app.log")[0]), "written");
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

TEST_P(UnwritableLogFile, WriteRaisesAnIoError) {
  TLogFiles files;
  EXPECT_THROW(files.Write(BadName(), "lost"), EInOutError);
}

// The line is dropped, the failure is reported once, and the next line is still written.
TEST_P(UnwritableLogFile, LineIsDroppedAndTheNextOneIsStillWritten) {
  std::vector<std::pair<QString, QString>> failures;
  {
    TThreadFileLogOptions options;
    options.onWriteFailed = [&](const QString& fileName, const QString& error) { failures.emplace_back(fileName, error); };
    TThreadFileLog log(options);
    log.Log(BadName(), "lost");
    log.Log(BadName(), "lost too");
    log.Log(PathOf("good.log"), "kept");
  }
  const QStringList lines = LinesOf("good.log");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(WithoutTimePrefix(lines[0]), "kept");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, BadName());
  EXPECT_FALSE(failures[0].second.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, UnwritableLogFile,
                         ::testing::Values("missing/folder/app.log",  // folder does not exist
                                           ".",                       // a folder, not a file
                                           ""));                      // no name at all

}  // namespace
}  // namespace brevak
