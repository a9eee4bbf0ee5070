// The window off the screen (never shown, or hidden as closing to the tray hides it): the timers
// that only refresh what it shows stop, while the connection monitor, the game watcher and the
// trace's heartbeat go on and devices plugged in or out are still noticed. Shown again, the
// timers run and the tab in front shows at once what came meanwhile.

#include <QLabel>
#include <QTimer>

#include "WindowFixture.h"
#include "games/uSimulatedProcessSource.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

const QStringList DisplayTimers = {"WidthController", "timerTips", "ShifterPos"};
const QStringList WorkingTimers = {"DevMon", "timShifterReport", "GameWatch"};

// The window's timers that run, display timers first.
QStringList Running(TWindowFixture& f) {
  QStringList running;
  for (const QString& name : DisplayTimers + WorkingTimers)
    if (f.form->findChild<QTimer*>(name)->isActive()) running << name;
  return running;
}

// With a rule, so that the game watcher runs.
TWindowFixture::TOptions WatchingGames() {
  TWindowFixture::TOptions options;
  options.beforeStart = [](const QString& settingsPath) {
    QFile file(QFileInfo(settingsPath).dir().filePath(QStringLiteral("game-rules.json")));
    if (file.open(QIODevice::WriteOnly))
      file.write(R"({"formatVersion": 1, "rules": [{"pattern": "rally*", "slot": 2}]})");
  };
  options.adjust = [](TMainFormOptions& form) { form.processSource = std::make_unique<TSimulatedProcessSource>(); };
  return options;
}

}  // namespace

class HiddenWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void onlyWhatShowsStopsWhileHidden() {
    TWindowFixture f(WatchingGames());
    QVERIFY(f.Settle());
    QTRY_VERIFY(f.form->findChild<QTimer*>(QStringLiteral("GameWatch"))->isActive());
    QCOMPARE(Running(f), WorkingTimers);  // started hidden

    f.form->show();
    QCOMPARE(Running(f), DisplayTimers + WorkingTimers);
    f.form->hide();
    QCOMPARE(Running(f), WorkingTimers);

    // Hot-plug is still followed.
    f.shifter->Unplug();
    QTRY_COMPARE(f.Panel(ShifterLight), QStringLiteral("Disconnected"));
    f.shifter->Plug();
    QTRY_COMPARE(f.Panel(ShifterLight), QStringLiteral("Connected"));

    f.form->show();
    QCOMPARE(Running(f), DisplayTimers + WorkingTimers);
    // A closed window's timers stay stopped, even if it is shown again.
    QVERIFY(f.form->close());
    f.form->show();
    for (const QString& name : DisplayTimers) QVERIFY2(!Running(f).contains(name), qPrintable(name));
  }

  // A report that comes while the window is hidden changes nothing on the screen; the tab in front
  // shows it as soon as the window is back.
  void tabInFrontCatchesUpWhenShown_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("fromShifter");
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QByteArray joystick(1 + TJoystickReport::Size, 0);
    joystick[0] = char(JoystickReportId);
    le::Put<int32_t>(std::span(reinterpret_cast<uint8_t*>(joystick.data()), size_t(joystick.size())), 5, -4321);
    QTest::newRow("Debug: joystick") << "TabDebug" << false << joystick << "wX" << "-4321";
    const char firmware[] = {char(ReplyReportId), char(ShifterReportKind::FirmwareVersion), char(241), 9, 8, 7, 6};
    QTest::newRow("Shifter: firmware") << "TabShifter" << true << QByteArray(firmware, sizeof firmware)
                                       << "shifterFWVersion" << "9.8.7.6";
  }
  void tabInFrontCatchesUpWhenShown() {
    QFETCH(QString, tab);
    QFETCH(bool, fromShifter);
    QFETCH(QByteArray, report);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.form->show();
    f.Show(qPrintable(tab));
    EmulatedDevice& device = fromShifter ? static_cast<EmulatedDevice&>(*f.shifter) : *f.wheel;
    const int interfaceNumber = fromShifter ? EmulatedShifter::Interface : CommandInterface;
    QVERIFY(f.Sync(device, interfaceNumber));
    auto* text = f.Control<QLabel>(qPrintable(label));
    const QString before = text->text();
    QVERIFY(before != shown);

    f.form->hide();
    device.InjectInputReport(interfaceNumber, std::span(reinterpret_cast<const uint8_t*>(report.constData()),
                                                        size_t(report.size())));
    QVERIFY(f.Sync(device, interfaceNumber));
    QTest::qWait(100);  // two of the live labels' refreshes, had they run
    QCOMPARE(text->text(), before);
    f.form->show();
    QCOMPARE(text->text(), shown);
  }
};

QTEST_MAIN(HiddenWindowTest)
#include "HiddenWindowTest.moc"
