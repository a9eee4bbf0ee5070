// The tray, with a fake icon in place of the desktop's: switched off (or without a tray) there is no
// icon and closing ends the program; switched on, closing hides the window into the tray and says
// so the first time only; the tray's Quit and File › Exit end the program the way closing does;
// a library entry or on-device profile picked from the tray menu reaches the wheel base; the
// autostart entry is written and removed; started in the tray, no window shows but the icon does.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>

#include "WindowFixture.h"
#include "DesktopFakes.h"
#include "settings/uThemes.h"
#include "app/uTray.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

// A window whose tray is `tray` (none: the desktop has no tray), started in the tray when `inTray`.
TWindowFixture::TOptions WithTray(TFakeTray*& tray, bool available, QByteArray settings = {}, bool inTray = false,
                                  bool wheelBase = false) {
  TWindowFixture::TOptions options = TWindowFixture::Devices(wheelBase, false, std::move(settings));
  options.adjust = [&tray, available, inTray](TMainFormOptions& form) {
    form.startInTray = inTray;
    form.makeTray = [&tray, available]() -> std::unique_ptr<ITray> {
      if (!available) return nullptr;
      auto made = std::make_unique<TFakeTray>();
      tray = made.get();
      return made;
    };
  };
  return options;
}

const QByteArray KeepRunning = "[Tray]\r\nKeepRunning=1\r\n";

// Runs the event loop as the program does and returns its exit code; `action` runs first, and 99
// ends the loop if nothing else did.
int RunProgram(const std::function<void()>& action) {
  QTimer fallback;
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  QTimer::singleShot(0, &fallback, [&] {
    action();
    fallback.start(2000);
  });
  return QCoreApplication::exec();
}

}  // namespace

class TrayTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { qunsetenv("XDG_CONFIG_HOME"); }

  // Switched off, or where the desktop has no tray: no icon, and closing ends the program as it
  // always has.
  void switchedOffClosingEndsTheProgram_data() {
    QTest::addColumn<bool>("available");
    QTest::newRow("tray, switched off") << true;
    QTest::newRow("no tray") << false;
  }
  void switchedOffClosingEndsTheProgram() {
    QFETCH(bool, available);
    TFakeTray* tray = nullptr;
    TWindowFixture f(WithTray(tray, available));
    f.form->ShowAtStart();
    QVERIFY(f.form->isVisible());
    QCOMPARE(f.Control<QAction>("KeepRunningInTray1") != nullptr, available);
    if (tray) QVERIFY(!tray->visible);
    QVERIFY(QApplication::quitOnLastWindowClosed());
    QVERIFY(f.form->close());
    QVERIFY(f.form->Closing());
    QVERIFY(!f.form->isVisible());
  }

  void switchedOnClosingHidesIntoTheTrayAndSaysSoOnce() {
    TFakeTray* tray = nullptr;
    TWindowFixture f(WithTray(tray, true));
    auto* keep = f.Control<QAction>("KeepRunningInTray1");
    QCOMPARE(keep->text(), QStringLiteral("&Keep running in the tray when closed"));  // K its access key
    QVERIFY(!keep->isChecked() && !tray->visible);
    keep->trigger();
    QVERIFY(tray->visible);
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("[Tray]\r\nKeepRunning=1\r\n"));

    f.form->ShowAtStart();
    for (int round = 0; round < 2; ++round) {
      QVERIFY(!f.form->close());
      QVERIFY(!f.form->isVisible());
      QVERIFY(!f.form->Closing());
      QVERIFY(f.Control<QTimer>("DevMon")->isActive());  // the devices stay in use
      tray->activated();
      QVERIFY(f.form->isVisible());
    }
    QCOMPARE(tray->messages.size(), qsizetype(1));
    QVERIFY(tray->messages[0].startsWith(QStringLiteral("Brevak Configuration: Still running in the tray")));
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("NoticeShown=1\r\n"));

    // Switched off again: closing ends the program.
    keep->trigger();
    QVERIFY(!tray->visible);
    QVERIFY(QApplication::quitOnLastWindowClosed());
    QVERIFY(f.form->close());
    QVERIFY(f.form->Closing());
  }

  // The tray's Quit, and File › Exit while the tray holds the program, close the window as closing
  // without the tray does (the active profile is stored), and then end the program.
  void quitEndsTheProgramThroughTheClosePath_data() {
    QTest::addColumn<bool>("fromTray");
    QTest::addColumn<bool>("shown");
    QTest::newRow("tray's Quit, window hidden") << true << false;
    QTest::newRow("tray's Quit, window shown") << true << true;
    QTest::newRow("File > Exit") << false << true;
  }
  void quitEndsTheProgramThroughTheClosePath() {
    QFETCH(bool, fromTray);
    QFETCH(bool, shown);
    TFakeTray* tray = nullptr;
    TWindowFixture f(WithTray(tray, true, KeepRunning + "NoticeShown=1\r\n"));
    QVERIFY(tray->visible);
    if (shown) f.form->ShowAtStart();
    f.Control<QComboBox>("cProfiles")->setCurrentIndex(3);
    const int exitCode = RunProgram([&] {
      if (fromTray)
        QVERIFY(tray->Pick(QStringLiteral("Quit")));
      else
        f.Control<QAction>("E1")->trigger();
    });
    QCOMPARE(exitCode, 0);
    QVERIFY(f.form->Closing());
    QVERIFY(!f.form->isVisible());
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("[Profiles]\r\nActiveProfile=3\r\n"));
  }

  void aPickFromTheTrayMenuReachesTheWheelBase() {
    TFakeTray* tray = nullptr;
    TWindowFixture f(WithTray(tray, true, KeepRunning, false, true));
    QVERIFY(f.SettleFirstConnection());
    // A library entry with a steering range of 540°, saved from the controls.
    f.Control<QSlider>("sMaxAngle")->setValue(540);
    QStringList unreadable;
    QString leftOut;
    QDir().mkpath(f.FilePath(QStringLiteral("profiles")));
    QVERIFY(!f.WriteFile(QStringLiteral("profiles/Rally & Road.json"), f.form->ProfileService().CurrentProfile(unreadable, leftOut)).isEmpty());
    f.Control<QSlider>("sMaxAngle")->setValue(900);
    f.Control<QPushButton>("btnApply")->click();
    QVERIFY(f.Settle());

    tray->OpenMenu();
    QTRY_VERIFY(tray->Lines().contains(QStringLiteral("Rally & Road")));
    QCOMPARE(tray->Lines(), (QStringList{"- Active: Profile 1", "", "Rally & Road", "", "* Profile 1", "Profile 2",
                                         "Profile 3", "Profile 4", "Profile 5", "", "Show window", "Quit"}));
    QCOMPARE(tray->toolTip, QStringLiteral("Brevak Configuration: Profile 1"));

    f.wheel->ClearReceived();
    QVERIFY(tray->Pick(QStringLiteral("Rally & Road")));
    QTRY_VERIFY(!f.LastWheelPacket(QStringLiteral("Wheelbase")).empty());
    QCOMPARE(TWheelBaseConfig::Decode(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase")))).steeringAngle, 540);
    QVERIFY(f.Logged(QStringLiteral("From the tray menu: Switched to \"Rally & Road\".")));
    QTRY_COMPARE(tray->toolTip, QStringLiteral("Brevak Configuration: \"Rally & Road\""));
    tray->OpenMenu();
    QCOMPARE(tray->Lines().mid(0, 3), (QStringList{"- Active: \"Rally & Road\"", "", "* Rally & Road"}));

    QVERIFY(f.Settle());
    f.wheel->ClearReceived();
    QVERIFY(tray->Pick(QStringLiteral("Profile 3")));
    QTRY_VERIFY(f.WheelRequests().contains(QStringLiteral("Load-8")));
    QVERIFY(f.Logged(QStringLiteral("From the tray menu: Switched to Profile 3.")));
    // The switch is the profile's load and its writing back: its outcome is the last status
    // message, after the writes' own lines, which the log keeps.
    const auto writtenBack = [&f] {
      const QStringList log = f.LogMessages();
      const qsizetype switched = log.lastIndexOf(QStringLiteral("From the tray menu: Switched to Profile 3."));
      return log.indexOf(QRegularExpression(QStringLiteral(R"(\[User effect\]Data successfully sent \(\d+\) bytes)")), switched) > switched;
    };
    QTRY_VERIFY2(writtenBack(), qPrintable(f.LogMessages().mid(f.LogMessages().size() - 12).join(QLatin1Char('\n'))));
    QTRY_COMPARE(f.Status(), QStringLiteral("From the tray menu: Switched to Profile 3."));
    QVERIFY(f.messages.empty());
  }

  void startWithMySessionWritesAndRemovesTheAutostartEntry() {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    TFakeTray* tray = nullptr;
    TWindowFixture f(WithTray(tray, true));
    auto* start = f.Control<QAction>("StartWithSession1");
    QCOMPARE(start->text(), QStringLiteral("Start with my &session"));  // S its access key
    const QString entry = config.filePath(QStringLiteral("autostart/brevak-config.desktop"));

    start->trigger();
    QTRY_VERIFY(start->isEnabled());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("[Desktop Entry]\nType=Application\nName=Brevak Configuration\n"
                            "Comment=Starts Brevak Configuration in the tray when the session starts\n"
                            "Exec=%1 --tray\nIcon=brevak-config\nTerminal=false\nX-GNOME-Autostart-enabled=true\n")
                 .arg(QCoreApplication::applicationFilePath()));
    file.close();
    QVERIFY(start->isChecked());
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("StartWithSession=1\r\n"));

    start->trigger();
    QTRY_VERIFY(start->isEnabled());
    QVERIFY(!QFile::exists(entry));
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("StartWithSession=0\r\n"));
    QVERIFY(f.messages.empty());

    // The autostart folder can't be made (a file has its name): the switch stays off and says why.
    QVERIFY(QDir(config.filePath(QStringLiteral("autostart"))).removeRecursively());
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start->trigger();
    QTRY_VERIFY(start->isEnabled());
    QVERIFY(!start->isChecked());
    QCOMPARE(f.messages.size(), size_t(1));
    QVERIFY2(f.messages[0].text.startsWith(QStringLiteral("The program will not start with your session. Could not")),
             qPrintable(f.messages[0].text));
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("StartWithSession=0\r\n"));
  }

  // Started in the tray: no window, the icon (its menu in the stored theme), and the devices taken
  // into use. Where the desktop has no tray, the window shows: the program is never out of reach.
  void startedInTheTrayShowsOnlyTheIcon() {
    TFakeTray* tray = nullptr;
    TWindowFixture f(WithTray(tray, true, "[Themes]\r\nActive=1\r\n", true, true));
    f.form->ShowAtStart();
    QVERIFY(!f.form->isVisible());
    QVERIFY(tray->visible);
    QVERIFY(QApplication::palette() == ThemePalette(TTheme::Light));
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QVERIFY(f.SettleFirstConnection());
    QCOMPARE(f.Panel(WheelBaseLight), QStringLiteral("Connected"));

    // "Keep running" is off: once shown, the window is as without the tray.
    QVERIFY(tray->Pick(QStringLiteral("Show window")));
    QVERIFY(f.form->isVisible());
    QVERIFY(!tray->visible);
    QVERIFY(QApplication::quitOnLastWindowClosed());

    TFakeTray* none = nullptr;
    TWindowFixture without(WithTray(none, false, {}, true));
    without.form->ShowAtStart();
    QVERIFY(without.form->isVisible());
  }
};

QTEST_MAIN(TrayTest)
#include "TrayTest.moc"
