// The running window on a private session bus, and the demo program started again beside it as a
// user or a launcher would: a second start shows the window (out of the tray too) and ends with 0.

#include <QProcess>
#include <QSignalSpy>

#include "WindowFixture.h"
#include "app/PrivateSessionBus.h"
#include "app/uInstance.h"
#include "app/uTray.h"
#include "app/uWindowInstance.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

class TNoTray : public ITray {
 public:
  void SetVisible(bool) override {}
  void SetToolTip(const QString&) override {}
  void SetMenu(std::vector<TTrayMenuEntry>) override {}
  void OnMenuOpening(std::function<void()>) override {}
  void OnActivated(std::function<void()>) override {}
  void ShowMessage(const QString&, const QString&) override {}
};

// The window of the running demo, on the bus under the demo's id, started in the tray.
struct TRunningDemo {
  explicit TRunningDemo(TPrivateSessionBus& bus)
      : window([] {
          TWindowFixture::TOptions options;
          options.adjust = [](TMainFormOptions& form) {
            form.startInTray = true;
            form.makeTray = [] { return std::make_unique<TNoTray>(); };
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

// The demo program with `arguments`, run to its end while this process answers the bus.
TRun RunDemo(const QStringList& arguments) {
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
  if (!finished.wait(60000)) demo.kill();
  run.exitCode = demo.exitStatus() == QProcess::NormalExit ? demo.exitCode() : -1;
  run.out = QString::fromUtf8(demo.readAllStandardOutput());
  run.err = QString::fromUtf8(demo.readAllStandardError());
  return run;
}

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
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
