// One program at a time, on a private session bus: the first copy gets the name, a second one
// finds it and its calls reach the first one's host with what they carry; a caller of
// --with-profile that goes away ends its run; without a bus the lock file tells a second copy.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>

#include <future>
#include <thread>

#include "app/PrivateSessionBus.h"
#include "app/uInstance.h"

namespace brevak {
namespace {

using testkit::TPrivateSessionBus;

// Records what the bus brought and answers each command with `answer`.
class TRecordingHost : public IInstanceHost {
 public:
  void Activate() override { ++activated; }
  void OpenFiles(const QStringList& files) override { opened += files; }
  void RunCommand(const TCommandCall& call, TCommandDone done) override {
    calls.push_back(call);
    done(answer);
  }
  void BeginProfileRun(const QString& caller, const TCommandCall& call, TCommandDone done) override {
    begun << caller;
    calls.push_back(call);
    done(answer);
  }
  void EndProfileRun(const QString& caller, TCommandDone done) override {
    ended << caller;
    if (done) done(answer);
  }

  int activated = 0;
  QStringList opened, begun, ended;
  std::vector<TCommandCall> calls;
  TCommandResult answer{ExitNoAnswer, QStringLiteral("the wheel base did not answer"),
                        QJsonObject{{QStringLiteral("firmware"), QStringLiteral("1.0.12.0")}}};
};

// Runs `call` on a thread of its own (a call waits for its answer, which this thread's events
// give), handling this thread's events until it is back.
template <class F>
auto WhileServing(F call) {
  auto result = std::async(std::launch::async, std::move(call));
  const QDeadlineTimer patience(20000);
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !patience.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return result.get();
}

class InstanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "app_instance_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
};

TEST_F(InstanceTest, TheSecondCopyFindsTheFirstAndItsCallsReachTheHost) {
  TPrivateSessionBus bus;
  if (!bus.Available()) GTEST_SKIP() << "no dbus-daemon";
  QDBusConnection first = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("first"));
  QDBusConnection second = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("second"));
  {
    TInstanceService service;
    TRecordingHost host;
    ASSERT_TRUE(first.registerVirtualObject(ApplicationPath(TProgram::Config), &service));
    const QString lock = bus.RuntimeFolder() + QStringLiteral("/x.lock");
    EXPECT_EQ(ClaimInstance(TProgram::Config, first, lock).state, TInstanceClaim::First);
    EXPECT_EQ(ClaimInstance(TProgram::Config, second, lock).state, TInstanceClaim::RunningOnBus);
    // The demo is a program of its own: it runs beside the program.
    EXPECT_EQ(ClaimInstance(TProgram::Demo, second, lock).state, TInstanceClaim::First);
    EXPECT_FALSE(QFile::exists(lock));  // the bus needs no lock file

    TInstanceClient client(TProgram::Config, second);
    EXPECT_TRUE(client.Running());
    EXPECT_FALSE(TInstanceClient(TProgram::Config, QDBusConnection(QString())).Running());

    // A call that comes before the window exists waits for it.
    QString error;
    auto early = std::async(std::launch::async, [&] { return client.Activate(error); });
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(host.activated, 0);
    service.SetHost(host);
    EXPECT_TRUE(WhileServing([&] { return early.get(); })) << error.toStdString();
    EXPECT_EQ(host.activated, 1);

    // The desktop hands files over with Open: the window shows and imports the local ones.
    QDBusMessage open = QDBusMessage::createMethodCall(ApplicationId(TProgram::Config), ApplicationPath(TProgram::Config),
                                                       QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
    open << QStringList{QStringLiteral("file:///home/u/a%20b.json"), QStringLiteral("https://example.org/x.json")}
         << QVariantMap();
    EXPECT_EQ(WhileServing([&] { return second.call(open, QDBus::Block, 10000).type(); }), QDBusMessage::ReplyMessage);
    EXPECT_EQ(host.opened, QStringList{QStringLiteral("/home/u/a b.json")});
    EXPECT_EQ(host.activated, 2);

    // A file goes as its content, whatever the running copy's working folder; the answer comes back whole.
    const TCommandResult stored = WhileServing([&] {
      return client.Run({TCommandKind::Store, QStringLiteral("/home/u/rally.json"), QByteArray("{\"x\":1}"), 3});
    });
    EXPECT_EQ(stored.exitCode, ExitNoAnswer);
    EXPECT_EQ(stored.message.toStdString(), "the wheel base did not answer");
    EXPECT_EQ(stored.status.value(QStringLiteral("firmware")).toString(), QStringLiteral("1.0.12.0"));
    const TCommandResult loaded = WhileServing([&] { return client.Run({TCommandKind::LoadProfile, {}, {}, 5}); });
    EXPECT_EQ(loaded.exitCode, ExitNoAnswer);
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].kind, TCommandKind::Store);
    EXPECT_EQ(host.calls[0].profile, QStringLiteral("/home/u/rally.json"));
    EXPECT_EQ(host.calls[0].fileContent, QByteArray("{\"x\":1}"));
    EXPECT_EQ(host.calls[0].slot, 3);
    EXPECT_EQ(host.calls[1].kind, TCommandKind::LoadProfile);
    EXPECT_EQ(host.calls[1].slot, 5);
    EXPECT_FALSE(host.calls[1].fileContent.has_value());
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("first"));
  QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

// A --with-profile run whose caller is killed ends all the same: its bus connection goes with it.
TEST_F(InstanceTest, ACallerThatGoesAwayEndsItsProfileRun) {
  TPrivateSessionBus bus;
  if (!bus.Available()) GTEST_SKIP() << "no dbus-daemon";
  QDBusConnection first = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("first"));
  TInstanceService service;
  TRecordingHost host;
  host.answer = {ExitDone, QStringLiteral("Rally applied"), {}};
  service.SetHost(host);
  ASSERT_TRUE(first.registerVirtualObject(ApplicationPath(TProgram::Config), &service));
  ASSERT_EQ(ClaimInstance(TProgram::Config, first, {}).state, TInstanceClaim::First);
  QString caller;
  {
    QDBusConnection game = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("game"));
    caller = game.baseService();
    TInstanceClient client(TProgram::Config, game);
    EXPECT_EQ(WhileServing([&] { return client.BeginProfileRun({TCommandKind::WithProfile, QStringLiteral("Rally"), {}, 0}); })
                  .exitCode,
              ExitDone);
  }
  EXPECT_EQ(host.begun, QStringList{caller});
  EXPECT_TRUE(host.ended.isEmpty());
  QDBusConnection::disconnectFromBus(QStringLiteral("game"));
  const QDeadlineTimer patience(10000);
  while (host.ended.isEmpty() && !patience.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(host.ended, QStringList{caller});
  QDBusConnection::disconnectFromBus(QStringLiteral("first"));
}

// Without a session bus the lock file stands in: held by the first copy, let go when it ends.
TEST_F(InstanceTest, WithoutABusTheLockFileTellsASecondCopy) {
  TPrivateSessionBus folders;  // the runtime folder alone
  const QString path = InstanceLockPath(TProgram::Config);
  EXPECT_EQ(path, folders.RuntimeFolder() + QStringLiteral("/com.brevak.Configuration.lock"));
  const QDBusConnection noBus{QString()};
  TInstanceClaim first = ClaimInstance(TProgram::Config, noBus, path);
  EXPECT_EQ(first.state, TInstanceClaim::First);
  EXPECT_TRUE(first.lock);
  EXPECT_TRUE(first.problem.isEmpty()) << first.problem.toStdString();
  EXPECT_EQ(ClaimInstance(TProgram::Config, noBus, path).state, TInstanceClaim::RunningElsewhere);
  EXPECT_EQ(ClaimInstance(TProgram::Demo, noBus, InstanceLockPath(TProgram::Demo)).state, TInstanceClaim::First);
  first.lock.reset();
  EXPECT_EQ(ClaimInstance(TProgram::Config, noBus, path).state, TInstanceClaim::First);

  // A lock that can't be made leaves the copy running, saying why.
  const TInstanceClaim nowhere = ClaimInstance(TProgram::Config, noBus, QStringLiteral("/proc/no/such.lock"));
  EXPECT_EQ(nowhere.state, TInstanceClaim::First);
  EXPECT_FALSE(nowhere.problem.isEmpty());
}

}  // namespace
}  // namespace brevak
