// Per-game switching in the window, with programs that start and end when the test says: a game
// starting applies its library entry (the wheel base gets the entry's values) and its end brings
// back the on-device profile active before; changes not yet sent hold a switch back; a wheel base
// plugged in later gets the entry then; a missing entry or a malformed rule gives a message and
// changes nothing.

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include "WindowFixture.h"
#include "games/uSimulatedProcessSource.h"
#include "links/TWheelBaseLink.h"
#include "protocol/uCatalogue.h"
#include "views/fProfileLibrary.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

class TRecordingNotifier : public INotifier {
 public:
  void Notify(const QString& summary, const QString& body) override { shown << summary + QStringLiteral(": ") + body; }
  QStringList shown;
};

// A window whose games come from `source` and whose notifications go to `notifier`, with `rules`
// as its rules file.
TWindowFixture::TOptions WithGames(TSimulatedProcessSource*& source, TRecordingNotifier*& notifier, QByteArray rules) {
  TWindowFixture::TOptions options;
  options.beforeStart = [rules](const QString& settingsPath) {
    QFile file(QFileInfo(settingsPath).dir().filePath(QStringLiteral("game-rules.json")));
    if (file.open(QIODevice::WriteOnly)) file.write(rules);
  };
  options.adjust = [&source, &notifier](TMainFormOptions& form) {
    auto s = std::make_unique<TSimulatedProcessSource>();
    auto n = std::make_unique<TRecordingNotifier>();
    source = s.get();
    notifier = n.get();
    form.processSource = std::move(s);
    form.notifier = std::move(n);
  };
  return options;
}

const QByteArray RallyRules =
    R"({"formatVersion": 1, "rules": [{"pattern": "rally*", "profile": "Rally", "restore": true}]})";

// Saves the controls, with the steering angle at `angle`, as the library entry `name`.
bool SaveEntry(TWindowFixture& f, const QString& name, int angle) {
  f.Control<QSlider>("sMaxAngle")->setValue(angle);
  f.form->findChild<QAction*>(QStringLiteral("ProfileLibrary1"))->trigger();
  auto* library = f.Control<TFormProfileLibrary>("FormProfileLibrary");
  SetTextHandler([name](QWidget*, const QString&, const QString&, const QString&) { return std::optional(name); });
  QSignalSpy refreshed(library, &TFormProfileLibrary::refreshed);
  library->findChild<QPushButton*>(QStringLiteral("btnSaveCurrent"))->click();
  const bool saved = QTest::qWaitFor([&] { return refreshed.count() >= 2; }, 5000);
  library->close();
  return saved;
}

}  // namespace

class GameSwitchingTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { SetTextHandler({}); }

  void gameAppliesItsEntryAndItsEndRestores() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, RallyRules));
    QVERIFY(f.SettleFirstConnection());
    QVERIFY(SaveEntry(f, QStringLiteral("Rally"), 540));
    f.Control<QSlider>("sMaxAngle")->setValue(900);
    f.Control<QPushButton>("btnApply")->click();
    f.wheel->ClearReceived();

    const qint64 pid = source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);
    QTRY_VERIFY(f.WheelRequests().contains(QStringLiteral("Wheelbase")));
    QCOMPARE(notifier->shown, QStringList{"rally.exe started: Switched to \"Rally\"."});
    QVERIFY(f.Logged(QStringLiteral("rally.exe started: Switched to \"Rally\".")));

    f.wheel->ClearReceived();
    source->End(pid);
    QTRY_VERIFY(f.WheelRequests().contains(QStringLiteral("Load-6")));
    QCOMPARE(notifier->shown.last(), QStringLiteral("rally.exe ended: Switched to Profile 1."));
    QVERIFY(f.messages.empty());
  }

  void unsentChangesHoldASwitchBack() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, RallyRules));
    QVERIFY(f.SettleFirstConnection());
    QVERIFY(SaveEntry(f, QStringLiteral("Rally"), 540));
    f.Control<QSlider>("sMaxAngle")->setValue(720);  // filled in, as from a profile, and not sent
    f.form->WheelBaseLink().MarkPending(ObjectType::WheelBaseConfig, "steeringAngle");
    f.wheel->ClearReceived();

    source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(notifier->shown.size(), qsizetype(1));
    QCOMPARE(notifier->shown[0], QStringLiteral("rally.exe started: \"Rally\" was not applied because the window "
                                                "holds changes not yet sent to the wheel base."));
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 720);
    QCOMPARE(f.WheelRequests(), QStringList());
  }

  // A control the user changed by hand (a key or the mouse, never the program) holds a switch
  // back until its record is sent or loaded afresh; the switch after that goes through.
  void changesByHandHoldASwitchBackUntilSent_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");  // pressed on the control
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("send");  // the button that sends the record, or loads it afresh
    QTest::newRow("Base: track bar") << "sStopForce" << int(Qt::Key_Right) << "TabBase" << "btnApply";
    QTest::newRow("Base: track bar, profile loaded") << "sStopForce" << int(Qt::Key_Right) << "TabBase"
                                                     << "btnLoadProfile";
    QTest::newRow("Base: angle box") << "AngleInput" << int(Qt::Key_Up) << "TabBase" << "btnApply";
    QTest::newRow("Base: user effect's group") << "GroupUserDamper" << int(Qt::Key_Space) << "TabBase" << "btnApply";
    QTest::newRow("Hardware: spin edit") << "PPR" << int(Qt::Key_Up) << "TabHardware" << "btnHardwareApply";
    QTest::newRow("Hardware: typed") << "edtKp" << int(Qt::Key_5) << "TabHardware" << "btnHardwareApply";
    QTest::newRow("Hardware: drop-down") << "pwmFreq" << int(Qt::Key_Down) << "TabHardware" << "btnHardwareApply";
    QTest::newRow("Preferences: check box") << "chkEnableDebug" << int(Qt::Key_Space) << "" << "btnOK";
  }
  void changesByHandHoldASwitchBackUntilSent() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, tab);
    QFETCH(QString, send);
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, RallyRules));
    QVERIFY(f.SettleFirstConnection());
    QVERIFY(SaveEntry(f, QStringLiteral("Rally"), 540));
    if (!tab.isEmpty()) f.Show(qPrintable(tab));
    QVERIFY(f.Settle());
    auto* widget = f.Control<QWidget>(qPrintable(control));
    QTest::keyClick(widget, Qt::Key(key));
    const int angle = f.Control<QSlider>("sMaxAngle")->value();
    f.wheel->ClearReceived();

    const qint64 pid = source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(notifier->shown.size(), qsizetype(1));
    QCOMPARE(notifier->shown[0], QStringLiteral("rally.exe started: \"Rally\" was not applied because the window "
                                                "holds changes not yet sent to the wheel base."));
    QCOMPARE(f.WheelRequests(), QStringList());
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), angle);

    f.Control<QPushButton>(qPrintable(send))->click();
    source->End(pid);
    QSignalSpy polled(f.Control<QTimer>("GameWatch"), &QTimer::timeout);  // after the window's own poll
    QVERIFY(polled.wait(5000));  // the game's end is seen
    source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(notifier->shown.size(), qsizetype(2));
    QCOMPARE(notifier->shown[1], QStringLiteral("rally.exe started: Switched to \"Rally\"."));
    QTRY_COMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);
  }

  void unpluggedWheelBaseGetsTheEntryWhenItConnects() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, RallyRules));
    QVERIFY(f.SettleFirstConnection());
    QVERIFY(SaveEntry(f, QStringLiteral("Rally"), 540));
    f.Control<QSlider>("sMaxAngle")->setValue(900);
    f.Control<QPushButton>("btnApply")->click();
    f.wheel->Unplug();
    QTRY_COMPARE(f.Panel(WheelBaseLight), QStringLiteral("Disconnected"));

    source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(notifier->shown.size(), qsizetype(1));
    QCOMPARE(notifier->shown[0], QStringLiteral("rally.exe started: The wheel base is not connected; \"Rally\" is "
                                                "applied when it connects."));
    f.wheel->Plug();
    QVERIFY(f.SettleFirstConnection());
    QTRY_COMPARE(notifier->shown.size(), qsizetype(2));
    QCOMPARE(notifier->shown[1], QStringLiteral("rally.exe started: Switched to \"Rally\"."));
    QTRY_VERIFY(f.Status().startsWith(QStringLiteral("Library entry \"Rally\" applied")));
    QVERIFY(f.Settle());
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);
    QVERIFY(f.messages.empty());
  }

  void missingEntryOrMalformedRuleChangesNothing() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(
        source, notifier,
        R"({"formatVersion": 1, "rules": [{"pattern": "rally*", "profile": "Gone"}, {"pattern": "gt*", "slot": 9}]})"));
    QVERIFY(f.SettleFirstConnection());
    QTRY_COMPARE(f.LogMessages().filter(QStringLiteral("Game rules in ")).size(), qsizetype(1));
    f.wheel->ClearReceived();
    const int angle = f.Control<QSlider>("sMaxAngle")->value();

    source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(f.messages.size(), size_t(1));
    QVERIFY2(f.messages[0].text.contains(QStringLiteral("Gone")), qPrintable(f.messages[0].text));
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), angle);
    QCOMPARE(f.WheelRequests(), QStringList());
  }
};

QTEST_MAIN(GameSwitchingTest)
#include "GameSwitchingTest.moc"
