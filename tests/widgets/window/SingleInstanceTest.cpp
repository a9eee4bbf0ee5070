// The running window on a private session bus, and the demo program started again beside it as a
// user or a launcher would: a second start shows the window (out of the tray too) and ends with 0;
// a command goes to the window, which sends exactly what it sends without a running copy
// (CommandLineCommandsTest), and --with-profile brings the profile back after the command's normal
// end, its crash, its kill, and a kill of the launch option itself.

#include <csignal>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include "WindowFixture.h"
#include "DesktopFakes.h"
#include "app/PrivateSessionBus.h"
#include "app/uInstance.h"
#include "app/uTray.h"
#include "app/uWindowInstance.h"
#include "links/TWheelBaseLink.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

// The window of the running demo, on the bus under the demo's id, started in the tray.
struct TRunningDemo {
  explicit TRunningDemo(TPrivateSessionBus& bus)
      : window([] {
          TWindowFixture::TOptions options;
          options.adjust = [](TMainFormOptions& form) {
            form.startInTray = true;
            form.makeTray = [] { return std::make_unique<TFakeTray>(); };
          };
          return options;
        }()),
        connection(QDBusConnection::connectToBus(bus.Address(), QStringLiteral("running"))),
        host(*window.form) {
    service.SetHost(host);
    registered = connection.registerVirtualObject(ApplicationPath(TProgram::Demo), &service) &&
                 ClaimInstance(TProgram::Demo, connection, {}).state == TInstanceClaim::First;
  }
  ~TRunningDemo() {
    connection.unregisterObject(ApplicationPath(TProgram::Demo));
    QDBusConnection::disconnectFromBus(QStringLiteral("running"));
  }

  TWindowFixture window;
  QDBusConnection connection;
  TInstanceService service;
  TWindowInstanceHost host;
  bool registered = false;
};

struct TRun {
  int exitCode = -1;
  QString out, err;
};

// The demo program with `arguments`, run to its end while this process answers the bus; `started`
// runs once it has started.
TRun RunDemo(const QStringList& arguments, const std::function<void(QProcess&)>& started = {}) {
  QProcess demo;
  demo.setProgram(QStringLiteral(BREVAK_DEMO_PROGRAM));
  demo.setArguments(arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  demo.setProcessEnvironment(environment);
  demo.start();
  TRun run;
  if (!demo.waitForStarted()) return run;
  QSignalSpy finished(&demo, &QProcess::finished);
  if (started) started(demo);
  if (!finished.wait(60000)) demo.kill();
  run.exitCode = demo.exitStatus() == QProcess::NormalExit ? demo.exitCode() : -1;
  run.out = QString::fromUtf8(demo.readAllStandardOutput());
  run.err = QString::fromUtf8(demo.readAllStandardError());
  return run;
}

// The command's packets at the wheel base, as the program names them.
QStringList Packets(const EmulatedWheelBase& wheel) {
  QStringList names;
  for (const TPacketBytes& packet : ReceivedPackets(wheel)) names << RequestName(packet);
  return names;
}

uint16_t SteeringAngle(const EmulatedWheelBase& wheel) {
  return TWheelBaseConfig::Decode(wheel.Object(ObjectType::WheelBaseConfig)).steeringAngle;
}

const QByteArray Rally540 = R"({"formatVersion": 1, "wheelBase": {"steeringAngle": 540}})";

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT
 private slots:
  void aSecondStartShowsTheRunningWindow() {
    TPrivateSessionBus bus;
    if (!bus.Available()) QSKIP("no dbus-daemon");
    TRunningDemo running(bus);
    QVERIFY(running.registered);
    running.window.form->ShowAtStart();
    QVERIFY(!running.window.form->isVisible());

    // Started with the session again: nothing to show.
    const TRun tray = RunDemo({QStringLiteral("--tray")});
    QCOMPARE(tray.exitCode, 0);
    QVERIFY(!running.window.form->isVisible());

    const TRun second = RunDemo({});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.err, QString());
    QVERIFY(running.window.form->isVisible());
  }

  // Each command through the running window: the same packets as without it, the outcome in the
  // window's status bar and log, and the line on standard output.
  void aCommandGoesToTheRunningWindow() {
    TPrivateSessionBus bus;
    if (!bus.Available()) QSKIP("no dbus-daemon");
    TRunningDemo running(bus);
    QVERIFY(running.registered);
    TWindowFixture& f = running.window;
    QVERIFY(f.SettleFirstConnection());
    const QString file = f.WriteFile(QStringLiteral("rally.json"), Rally540);

    f.wheel->ClearReceived();
    const TRun applied = RunDemo({QStringLiteral("--apply"), file});
    QCOMPARE(applied.exitCode, 0);
    QCOMPARE(applied.out, QStringLiteral("rally.json applied to the wheel base.\n"));
    QCOMPARE(Packets(*f.wheel), (QStringList{"Joystick", "Motor", "Wheelbase", "User effect", "Firmware", "Ack-224"}));
    QCOMPARE(SteeringAngle(*f.wheel), uint16_t(540));
    QCOMPARE(f.Status(), QStringLiteral("rally.json applied to the wheel base."));
    QVERIFY(f.Logged(QStringLiteral("rally.json applied to the wheel base.")));

    f.wheel->ClearReceived();
    const TRun stored = RunDemo({QStringLiteral("--store=") + file, QStringLiteral("--slot=2")});
    QCOMPARE(stored.exitCode, 0);
    QCOMPARE(Packets(*f.wheel),
             (QStringList{"Joystick", "Motor", "Wheelbase", "User effect", "Save-7", "Firmware", "Ack-224"}));

    f.wheel->ClearReceived();
    const TRun loaded = RunDemo({QStringLiteral("--load-profile"), QStringLiteral("1")});
    QCOMPARE(loaded.exitCode, 0);
    QCOMPARE(loaded.out, QStringLiteral("Profile 1 loaded.\n"));
    QCOMPARE(Packets(*f.wheel).first(), QStringLiteral("Load-6"));
    QCOMPARE(f.wheel->ActiveSlot(), FirstProfileSlot);

    const TRun status = RunDemo({QStringLiteral("--status"), QStringLiteral("--json")});
    QCOMPARE(status.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(status.out.toUtf8()).object();
    QCOMPARE(json.value(QStringLiteral("activeProfile")).toString(), QStringLiteral("Profile 1"));
    QCOMPARE(json.value(QStringLiteral("exitCode")).toInt(), 0);
    QCOMPARE(json.value(QStringLiteral("wheelBase")).toObject().value(QStringLiteral("firmware")).toString(),
             QStringLiteral("1.0.12.0"));

    // A refusal is the command's answer: nothing is sent, and no box waits in the window.
    const QString bad = f.WriteFile(QStringLiteral("bad.json"), R"({"formatVersion": 1, "wheelBase": {"steeringAngle": 5400}})");
    f.wheel->ClearReceived();
    const TRun refused = RunDemo({QStringLiteral("--apply"), bad});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.out.startsWith(QStringLiteral("bad.json was not sent: wheelBase.steeringAngle: 5400 is outside")),
             qPrintable(refused.out));
    QVERIFY(f.messages.empty());
    QCOMPARE(Packets(*f.wheel), QStringList());

    // A value changed by hand and not sent holds a command back; nothing is written.
    f.form->WheelBaseLink().MarkEdited(ObjectType::WheelBaseConfig, "stopForce");
    f.wheel->ClearReceived();
    const TRun held = RunDemo({QStringLiteral("--apply"), file});
    QCOMPARE(held.exitCode, 1);
    QCOMPARE(held.out, QStringLiteral("rally.json was not applied because the window holds changes not yet sent to "
                                      "the wheel base.\n"));
    QCOMPARE(Packets(*f.wheel), QStringList());
  }

  // --with-profile: the command runs with the entry applied, and whatever way it ends, the profile
  // active before comes back; the launch option ends with the command's status.
  void withProfileBringsTheProfileBack_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("normal end") << "exit 7" << 7;
    QTest::newRow("crash") << "kill -SEGV $$" << 128 + SIGSEGV;
    QTest::newRow("killed") << "kill -KILL $$" << 128 + SIGKILL;
  }
  void withProfileBringsTheProfileBack() {
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    TPrivateSessionBus bus;
    if (!bus.Available()) QSKIP("no dbus-daemon");
    TRunningDemo running(bus);
    TWindowFixture& f = running.window;
    QVERIFY(f.SettleFirstConnection());
    const uint16_t before = SteeringAngle(*f.wheel);
    QVERIFY(before != 540);
    const QString file = f.WriteFile(QStringLiteral("rally.json"), Rally540);
    // The command sees the profile applied: it writes the angle it finds into a file.
    const QString seen = f.FilePath(QStringLiteral("seen"));
    uint16_t during = 0;
    const TRun run = RunDemo({QStringLiteral("--with-profile"), file, QStringLiteral("--"), QStringLiteral("sh"),
                              QStringLiteral("-c"), QStringLiteral("touch '%1'; while [ ! -e '%1.go' ]; do sleep 0.05; done; %2").arg(seen, command)},
                             [&](QProcess&) {
                               QVERIFY(QTest::qWaitFor([&] { return QFile::exists(seen); }, 20000));
                               during = SteeringAngle(*f.wheel);
                               QFile(seen + QStringLiteral(".go")).open(QIODevice::WriteOnly);
                             });
    QCOMPARE(during, uint16_t(540));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(QStringLiteral("rally.json applied to the wheel base. Profile 1 comes back when the "
                                             "command ends.")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Profile 1 brought back.")), qPrintable(run.err));
    QCOMPARE(SteeringAngle(*f.wheel), before);
    QCOMPARE(f.wheel->ActiveSlot(), FirstProfileSlot);
  }

  // The launch option itself killed while its command runs: the window notices that its caller
  // went away and brings the profile back all the same.
  void withProfileKilledItselfStillBringsTheProfileBack() {
    TPrivateSessionBus bus;
    if (!bus.Available()) QSKIP("no dbus-daemon");
    TRunningDemo running(bus);
    TWindowFixture& f = running.window;
    QVERIFY(f.SettleFirstConnection());
    const uint16_t before = SteeringAngle(*f.wheel);
    const QString file = f.WriteFile(QStringLiteral("rally.json"), Rally540);
    const TRun run = RunDemo({QStringLiteral("--with-profile"), file, QStringLiteral("--"), QStringLiteral("sleep"),
                              QStringLiteral("5")},
                             [&](QProcess& demo) {
                               QVERIFY(QTest::qWaitFor([&] { return SteeringAngle(*f.wheel) == 540; }, 20000));
                               demo.kill();
                             });
    QCOMPARE(run.exitCode, -1);  // killed
    QVERIFY(QTest::qWaitFor([&] { return SteeringAngle(*f.wheel) == before; }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return f.Logged(QStringLiteral("Profile 1 brought back.")); }, 10000));
  }
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
