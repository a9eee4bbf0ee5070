// A wheel base or shifter this user may not open: said plainly in the status bar and the log, no
// crash, and taken into use once access is granted. The Help menu's Device access window.

#include <QAction>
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

  void deviceAccessWindow() {
    TWindowFixture f(TWindowFixture::NoDevices());
    auto* action = f.Control<QAction>("DeviceAccess1");
    QCOMPARE(action->text(), QStringLiteral("Device access…"));
    TFormDeviceAccess form(f.form.get());
    const QString text = form.findChild<QPlainTextEdit*>(QStringLiteral("memoAccess"))->toPlainText();
    QVERIFY(text.contains(InstallRuleCommand(QStringLiteral("sudo "))));
    QVERIFY(text.contains(QStringLiteral("udev rule")));
  }
};

}  // namespace brevak::testkit

QTEST_MAIN(brevak::testkit::DeviceAccessTest)
#include "DeviceAccessTest.moc"
