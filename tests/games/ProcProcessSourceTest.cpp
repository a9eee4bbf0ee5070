// The /proc source, on a made-up /proc folder and on the real one: new programs are reported once
// with their names (in full even where the kernel cuts them), command lines only when asked for,
// and ended ones by pid.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "games/uProcessSource.h"

namespace brevak {
namespace {

void AddProcess(const QTemporaryDir& proc, qint64 pid, const QByteArray& comm, const QByteArray& cmdline) {
  const QString folder = proc.filePath(QString::number(pid));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const auto& [name, bytes] : {std::pair{"comm", comm + '\n'}, std::pair{"cmdline", cmdline}}) {
    QFile file(folder + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
}

TEST(ProcProcessSource, ReportsNewProgramsOnceAndEndedOnes) {
  QTemporaryDir proc;
  AddProcess(proc, 1, "systemd", QByteArray("/sbin/init\0splash\0", 18));
  AddProcess(proc, 200, "wine64-preload", QByteArray("C:\\GT3\\gt3.exe\0-dx11\0", 21));
  // The kernel keeps 15 characters of a name; the first argument has the rest.
  AddProcess(proc, 300, "ForzaHorizon5.e", QByteArray("Z:/games/ForzaHorizon5.exe\0", 27));
  ASSERT_TRUE(QDir().mkpath(proc.filePath("self")));
  TProcProcessSource source(proc.path());

  TProcessChanges changes = source.Poll(true);
  ASSERT_EQ(changes.started.size(), 3u);
  EXPECT_TRUE(changes.ended.empty());
  EXPECT_EQ(changes.started[0].pid, 1);
  EXPECT_EQ(changes.started[0].name, "systemd");
  EXPECT_EQ(changes.started[0].commandLine, "/sbin/init splash");
  EXPECT_EQ(changes.started[1].commandLine, "C:\\GT3\\gt3.exe -dx11");
  EXPECT_EQ(changes.started[2].name, "ForzaHorizon5.exe");

  // Known programs are not read again: a changed name goes unseen.
  AddProcess(proc, 1, "renamed", {});
  AddProcess(proc, 400, "rally", QByteArray("./rally\0", 8));
  ASSERT_TRUE(QDir(proc.filePath("200")).removeRecursively());
  changes = source.Poll(false);
  ASSERT_EQ(changes.started.size(), 1u);
  EXPECT_EQ(changes.started[0].pid, 400);
  EXPECT_EQ(changes.started[0].name, "rally");
  EXPECT_EQ(changes.started[0].commandLine, QString());
  EXPECT_EQ(changes.ended, std::vector<qint64>{200});

  changes = source.Poll(false);
  EXPECT_TRUE(changes.started.empty());
  EXPECT_TRUE(changes.ended.empty());
}

// While the task count and the last pid stay the same nothing has started or ended, and /proc is not
// listed; once they change, it is.
TEST(ProcProcessSource, ListsOnlyWhenTheTasksChanged) {
  QTemporaryDir proc;
  auto loadavg = [&proc](const QByteArray& text) {
    QFile file(proc.filePath("loadavg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  loadavg("0.20 0.18 0.12 1/612 48213\n");
  AddProcess(proc, 1, "systemd", {});
  TProcProcessSource source(proc.path());
  EXPECT_EQ(source.Poll(false).started.size(), 1u);
  AddProcess(proc, 2, "rally", {});
  loadavg("0.40 0.30 0.12 3/612 48213\n");  // only the load and the running count changed
  EXPECT_TRUE(source.Poll(false).started.empty());
  loadavg("0.40 0.30 0.12 3/613 48214\n");
  const TProcessChanges changes = source.Poll(false);
  ASSERT_EQ(changes.started.size(), 1u);
  EXPECT_EQ(changes.started[0].name, "rally");
}

// Between two polls a game ends and the system, its count of pids gone round, gives the game's
// pid to another program: the start times tell them apart, so the game's end is not lost.
TEST(ProcProcessSource, APidGivenAgainIsAnEndAndAStart) {
  QTemporaryDir proc;
  const auto write = [&proc](const QString& name, const QByteArray& text) {
    QFile file(proc.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  // Fields 3..22 of stat: the 22nd is the start time.
  const auto stat = [](qint64 pid, const QByteArray& name, int started) {
    return QByteArray::number(pid) + " (" + name + ") S 1 1 1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 " +
           QByteArray::number(started) + " 1000 100\n";
  };
  write("loadavg", "0.20 0.18 0.12 1/612 48213\n");
  AddProcess(proc, 400, "rally", {});
  write("400/stat", stat(400, "rally) (x", 5000));  // a name with brackets and blanks
  AddProcess(proc, 401, "bash", {});
  write("401/stat", stat(401, "bash", 5100));
  TProcProcessSource source(proc.path());
  ASSERT_EQ(source.Poll(false).started.size(), 2u);

  AddProcess(proc, 400, "notepad", {});
  write("400/stat", stat(400, "notepad", 9000));
  write("loadavg", "0.20 0.18 0.12 1/613 402\n");  // the count went round
  const TProcessChanges changes = source.Poll(false);
  EXPECT_EQ(changes.ended, std::vector<qint64>{400});
  ASSERT_EQ(changes.started.size(), 1u);
  EXPECT_EQ(changes.started[0].pid, 400);
  EXPECT_EQ(changes.started[0].name, "notepad");

  write("loadavg", "0.20 0.18 0.12 1/614 403\n");
  EXPECT_TRUE(source.Poll(false).ended.empty());
}

TEST(ProcProcessSource, SeesARealProgramStartAndEnd) {
  TProcProcessSource source;
  source.Poll(false);
  QProcess sleeper;
  sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(sleeper.waitForStarted());
  const qint64 pid = sleeper.processId();
  const TProcessChanges started = source.Poll(true);
  const auto found = std::find_if(started.started.begin(), started.started.end(),
                                  [pid](const TProcessInfo& process) { return process.pid == pid; });
  ASSERT_NE(found, started.started.end());
  EXPECT_EQ(found->name, "sleep");
  EXPECT_TRUE(found->commandLine.endsWith("sleep 30")) << found->commandLine.toStdString();
  sleeper.kill();
  ASSERT_TRUE(sleeper.waitForFinished());
  const std::vector<qint64> ended = source.Poll(false).ended;
  EXPECT_NE(std::find(ended.begin(), ended.end(), pid), ended.end());
}

}  // namespace
}  // namespace brevak
