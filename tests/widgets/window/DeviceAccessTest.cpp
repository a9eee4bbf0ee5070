// A wheel base or shifter this user may not open: said plainly in the status bar and the log, no
// crash, and taken into use once access is granted. The Help menu's Device access window.

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QPlainTextEdit>

#include "views/fDeviceAccess.h"
#include "device/uDeviceAccess.h"
#include "widgets/window/WindowFixture.h"

namespace brevak::testkit {

class DeviceAccessTest : public QObject {
  Q_OBJECT
 private slots:
  void refusedDeviceIsReportedAndRetried_data() {
    QTest::addColumn<bool>("wheelBase");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("connected");
    QTest::newRow("wheel base") << true << QStringLiteral("Wheel base found, but this user may not open it")
                                << QStringLiteral("Wheel found and connected.");
    QTest::newRow("shifter") << false << QStringLiteral("Shifter found, but this user may not open it")
                             << QStringLiteral("Shifter found and connected.");
  }
  void refusedDeviceIsReportedAndRetried() {
    QFETCH(bool, wheelBase);
    QFETCH(QString, message);
    QFETCH(QString, connected);
    TWindowFixture f(TWindowFixture::NoDevices());
    EmulatedDevice& device = wheelBase ? static_cast<EmulatedDevice&>(*f.wheel) : *f.shifter;
    device.SetRefuseReadWrite(true);
    device.Plug();
    QTRY_VERIFY(f.Logged(message));
    QCOMPARE(f.Status(), message);
    QCOMPARE(f.LogMessages().count(message), 1);  // once per plug-in, not once per enumeration
    if (wheelBase) QVERIFY(!f.form->CurrentWheelBase());

    // Access granted (the udev rule installed): the device is taken into use without a re-plug.
    device.SetRefuseReadWrite(false);
    if (wheelBase) {
      QTRY_VERIFY(f.form->CurrentWheelBase());
      QTRY_VERIFY(f.Logged(connected));
    } else {
      QTRY_VERIFY(f.form->CurrentShifter() && f.form->CurrentShifter()->HasReadWriteAccess());
    }
    QCOMPARE(f.LogMessages().count(message), 1);
  }

  // A new user with no wheel base plugged in learns where to look once the devices are first
  // listed, once; a wheel base that is there says so itself.
  void firstListingWithoutAWheelBaseSaysWhereToLook_data() {
    QTest::addColumn<bool>("wheelBase");
    QTest::addColumn<bool>("shifter");
    QTest::newRow("nothing plugged in") << false << false;
    QTest::newRow("only the shifter") << false << true;
    QTest::newRow("the wheel base") << true << false;
  }
  void firstListingWithoutAWheelBaseSaysWhereToLook() {
    QFETCH(bool, wheelBase);
    QFETCH(bool, shifter);
    const QString message =
        QStringLiteral("No wheel base found: plug it in, or if it is plugged in, see Help > Device access…");
    TWindowFixture f(TWindowFixture::Devices(wheelBase, shifter));
    if (wheelBase) {
      QVERIFY(f.Settle());
      QVERIFY(!f.Logged(message));
      return;
    }
    QTRY_VERIFY(f.Logged(message));
    if (!shifter) QCOMPARE(f.Status(), message);  // the shifter's own messages may follow it
    // Later changes of the device list don't repeat it.
    f.shifter->Plug();
    QVERIFY(f.Settle());
    f.shifter->Unplug();
    QTRY_COMPARE(f.Panel(5), QStringLiteral("Disconnected"));
    QCOMPARE(f.LogMessages().count(message), 1);
  }

  // The demo's devices are emulated inside it: its caption says it is the demo, and Device access
  // names the emulated devices rather than saying nothing is plugged in.
  void demoNamesItselfAndItsEmulatedDevices() {
    TWindowFixture::TOptions options;
    options.demo = true;
    TWindowFixture f(options);
    QVERIFY(f.Settle());
    QVERIFY(f.form->windowTitle().endsWith(QStringLiteral(" (demo: emulated wheel base and shifter)")));
    QString text;
    bool installOffered = true;
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TFormDeviceAccess*>(QApplication::activeModalWidget());
      if (!form) return;
      text = form->findChild<QPlainTextEdit*>(QStringLiteral("memoAccess"))->toPlainText();
      installOffered = !form->findChild<QPushButton*>(QStringLiteral("btnInstallRule"))->isHidden();
      form->reject();
    });
    f.Control<QAction>("DeviceAccess1")->trigger();
    QVERIFY2(text.contains(QStringLiteral("This is the demo")), qPrintable(text));
    for (const char* device : {"wheel base  6699:6000  interface 0", "wheel base  6699:6000  interface 1",
                               "shifter  6699:7000  interface 0"})
      QVERIFY2(text.contains(QLatin1String(device)), qPrintable(text));
    QVERIFY(!installOffered);
  }

  void deviceAccessWindow() {
    TWindowFixture f(TWindowFixture::NoDevices());
    auto* action = f.Control<QAction>("DeviceAccess1");
    QCOMPARE(action->text(), QStringLiteral("Device access…"));
    TFormDeviceAccess form(f.form.get());
    const QString text = form.findChild<QPlainTextEdit*>(QStringLiteral("memoAccess"))->toPlainText();
    QVERIFY(text.contains(QStringLiteral("udev rule")));
    // One true thing: the command and the button to install the rule only where it isn't installed.
    const bool installed = !InstalledUdevRule().isEmpty();
    QCOMPARE(text.contains(InstallRuleCommand(QStringLiteral("sudo "))), !installed);
    auto* install = form.findChild<QPushButton*>(QStringLiteral("btnInstallRule"));
    QCOMPARE(install->isEnabled(), !installed);
    // Enter closes the window; it never installs anything.
    QVERIFY(!install->isDefault() && !install->autoDefault());
    const auto buttons = form.findChildren<QPushButton*>();
    QVERIFY(std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isDefault() && b->text().contains(QStringLiteral("Close")); }));
  }
};

}  // namespace brevak::testkit

QTEST_MAIN(brevak::testkit::DeviceAccessTest)
#include "DeviceAccessTest.moc"
