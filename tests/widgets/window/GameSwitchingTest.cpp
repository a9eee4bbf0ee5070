// Per-game switching in the window, with programs that start and end when the test says: a game
// starting applies its library entry (the wheel base gets the entry's values) and its end brings
// back the on-device profile active before; changes not yet sent hold a switch back; a wheel base
// plugged in later gets the entry then; a missing entry or a malformed rule gives a message and
// changes nothing. The rules made in the library window's Game rules page are written to the rules
// file and switched by at once; a bad row or a file that can't be written changes nothing.

#include <QAction>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include "PermissionsApply.h"
#include "WindowFixture.h"
#include "DesktopFakes.h"
#include "games/uSimulatedProcessSource.h"
#include "links/TWheelBaseLink.h"
#include "protocol/uCatalogue.h"
#include "views/TGameRulesPage.h"
#include "views/fProfileLibrary.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

// A window whose games come from `source` and whose notifications go to `notifier`, with `rules`
// as its rules file: beside the library's folder, or in the working folder's `rulesFolder` (neither
// made when `rules` is empty).
TWindowFixture::TOptions WithGames(TSimulatedProcessSource*& source, TRecordingNotifier*& notifier, QByteArray rules,
                                   QString rulesFolder = {}) {
  TWindowFixture::TOptions options;
  options.beforeStart = [rules, rulesFolder](const QString& settingsPath) {
    if (rules.isEmpty()) return;  // a fresh install: neither the file nor its folder
    QDir folder = QFileInfo(settingsPath).dir();
    if (!rulesFolder.isEmpty()) {
      folder.mkpath(rulesFolder);
      folder.cd(rulesFolder);
    }
    QFile file(folder.filePath(QStringLiteral("game-rules.json")));
    if (file.open(QIODevice::WriteOnly)) file.write(rules);
  };
  options.adjust = [&source, &notifier, rulesFolder](TMainFormOptions& form) {
    auto s = std::make_unique<TSimulatedProcessSource>();
    auto n = std::make_unique<TRecordingNotifier>();
    source = s.get();
    notifier = n.get();
    form.processSource = std::move(s);
    form.notifier = std::move(n);
    if (!rulesFolder.isEmpty()) form.gameRules = QDir::current().filePath(rulesFolder + QStringLiteral("/game-rules.json"));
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

// The library window's Game rules page, once the window has opened with the main window's rules.
TGameRulesPage* OpenRules(TWindowFixture& f) {
  f.form->findChild<QAction*>(QStringLiteral("ProfileLibrary1"))->trigger();
  auto* library = f.Control<TFormProfileLibrary>("FormProfileLibrary");
  QSignalSpy refreshed(library, &TFormProfileLibrary::refreshed);
  return refreshed.wait(5000) ? library->findChild<TGameRulesPage*>() : nullptr;
}

QTableWidget& RulesGrid(TGameRulesPage& page) { return *page.findChild<QTableWidget*>(QStringLiteral("gridRules")); }

// The table as the user sees it, a row a line: "rally*|Program name|Rally|on".
QStringList RuleRows(TGameRulesPage& page) {
  QTableWidget& grid = RulesGrid(page);
  QStringList rows;
  for (int row = 0; row < grid.rowCount(); ++row)
    rows << QStringList{grid.item(row, 0)->text(), grid.item(row, 1)->text(), grid.item(row, 2)->text(),
                        grid.item(row, 3)->checkState() == Qt::Checked ? "on" : "off"}
                .join(QLatin1Char('|'));
  return rows;
}

// Adds a rule and types `pattern` into it.
// The wheel base connected and sent 900°, with the library entry "Rally" kept at 540°: a switch to
// "Rally" shows in the angle and on the wire.
bool RallyKeptAt540WhileAt900(TWindowFixture& f) {
  if (!f.SettleFirstConnection() || !SaveEntry(f, QStringLiteral("Rally"), 540)) return false;
  f.Control<QSlider>("sMaxAngle")->setValue(900);
  f.Control<QPushButton>("btnApply")->click();
  return true;
}

void AddRule(TGameRulesPage& page, const QString& pattern) {
  page.findChild<QPushButton*>(QStringLiteral("btnAddRule"))->click();
  QTableWidget& grid = RulesGrid(page);
  grid.item(grid.rowCount() - 1, 0)->setText(pattern);
}

// What a control shows, as the user would read it.
QString Shows(QWidget* control) {
  if (auto* slider = qobject_cast<QSlider*>(control)) return QString::number(slider->value());
  if (auto* box = qobject_cast<QAbstractSpinBox*>(control)) return box->text();
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->isChecked() ? "on" : "off";
  if (auto* check = qobject_cast<QAbstractButton*>(control)) return check->isChecked() ? "on" : "off";
  return {};
}

void Click(TGameRulesPage& page, const char* button) { page.findChild<QPushButton*>(QLatin1String(button))->click(); }

// A good rule, one that can't be read and one naming an entry the library doesn't hold.
const QByteArray GtRules = R"({"formatVersion": 1, "rules": [{"pattern": "gt*", "slot": 2}, {"pattern": "bad", "slot": 9},
                                                            {"pattern": "old*", "profile": "Gone"}]})";

}  // namespace

class GameSwitchingTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    SetTextHandler({});
    SetQuestionHandler({});
  }

  void gameAppliesItsEntryAndItsEndRestores() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, RallyRules));
    QVERIFY(RallyKeptAt540WhileAt900(f));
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

    // Both switches are lines of "application.log" too, for whoever looks back at what happened.
    f.form.reset();  // the logger writes what it still holds
    const QByteArray log = f.ReadFile(QStringLiteral("application.log"));
    QVERIFY(log.contains("] rally.exe started: Switched to \"Rally\".\r\n"));
    QVERIFY(log.contains("] rally.exe ended: Switched to Profile 1.\r\n"));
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
    const QString before = Shows(widget);
    QTest::keyClick(widget, Qt::Key(key));
    const QString edited = Shows(widget);
    QVERIFY(edited != before);
    // The tab shown again reads the wheel base again: the change made by hand stays all the same.
    if (!tab.isEmpty()) {
      f.Show("TabDebug");
      f.Show(qPrintable(tab));
      QVERIFY(f.Settle());
    }
    QCOMPARE(Shows(widget), edited);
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
    QVERIFY(RallyKeptAt540WhileAt900(f));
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
    // The switch is told once the entry went out.
    QVERIFY(!f.LogMessages().filter(QStringLiteral("Library entry \"Rally\" applied")).isEmpty());
    QVERIFY(f.Settle());
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);
    QVERIFY(f.messages.empty());
  }

  // A rule whose entry is missing names it in a message, sends nothing, and says the switch didn't
  // happen; the game's end has nothing to undo, so nothing goes to the wheel base then either.
  void missingEntryOrMalformedRuleChangesNothing() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier,
                               R"({"formatVersion": 1, "rules": [{"pattern": "rally*", "profile": "Gone", "restore": true},
                                                                 {"pattern": "gt*", "slot": 9}]})"));
    QVERIFY(f.SettleFirstConnection());
    QTRY_COMPARE(f.LogMessages().filter(QStringLiteral("Game rules in ")).size(), qsizetype(1));
    f.wheel->ClearReceived();
    const int angle = f.Control<QSlider>("sMaxAngle")->value();

    const qint64 pid = source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(f.messages.size(), size_t(1));
    QVERIFY2(f.messages[0].text.contains(QStringLiteral("Gone")), qPrintable(f.messages[0].text));
    QTRY_COMPARE(notifier->shown.size(), qsizetype(1));
    QVERIFY2(notifier->shown[0].startsWith(QStringLiteral("rally.exe started: \"Gone\" was not applied: ")),
             qPrintable(notifier->shown[0]));
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), angle);
    QCOMPARE(f.WheelRequests(), QStringList());

    source->End(pid);
    QSignalSpy polled(f.Control<QTimer>("GameWatch"), &QTimer::timeout);
    QVERIFY(polled.wait(5000));
    QVERIFY(polled.wait(5000));
    QVERIFY(f.Settle());
    QCOMPARE(f.WheelRequests(), QStringList());
    QCOMPARE(notifier->shown.size(), qsizetype(1));
  }

  // An on-device profile loaded by hand after a library entry was applied is the active one, and
  // stays so when another is only picked: the game's end goes back to it.
  void aProfileLoadedByHandIsActive() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier,
                               R"({"formatVersion": 1, "rules": [{"pattern": "rally*", "slot": 3, "restore": true}]})"));
    QVERIFY(RallyKeptAt540WhileAt900(f));
    f.form->findChild<QAction*>(QStringLiteral("ProfileLibrary1"))->trigger();
    auto* library = f.Control<TFormProfileLibrary>("FormProfileLibrary");
    QTRY_VERIFY(!library->Entries().empty());
    library->findChild<QTableWidget*>(QStringLiteral("gridEntries"))->selectRow(0);
    library->findChild<QPushButton*>(QStringLiteral("btnApplyEntry"))->click();
    QTRY_COMPARE(f.Status(), QStringLiteral("Library entry \"Rally\" applied to the wheel base"));
    library->close();
    f.Control<QComboBox>("cProfiles")->setCurrentIndex(1);
    f.Control<QPushButton>("btnLoadProfile")->click();
    QVERIFY(f.Settle());
    // Picked and not loaded, a profile is only where the next writes go: Profile 2 stays active.
    f.Control<QComboBox>("cProfiles")->setCurrentIndex(4);

    const qint64 pid = source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(notifier->shown.size(), qsizetype(1));
    QCOMPARE(notifier->shown[0], QStringLiteral("rally.exe started: Switched to Profile 3."));
    QVERIFY(f.Settle());
    source->End(pid);
    QTRY_COMPARE(notifier->shown.size(), qsizetype(2));
    QCOMPARE(notifier->shown[1], QStringLiteral("rally.exe ended: Switched to Profile 2."));
  }

  void rulesMadeInTheLibraryWindowAreSavedAndSwitchedBy() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, GtRules));
    QVERIFY(RallyKeptAt540WhileAt900(f));

    // The table starts from the window's rules, an entry that has gone marked; the rule left out is
    // named below it.
    TGameRulesPage* page = OpenRules(f);
    QVERIFY(page);
    QCOMPARE(RuleRows(*page), QStringList({"gt*|Program name|Profile 2|off", "old*|Program name|Gone (missing)|off"}));
    auto* unread = page->findChild<QLabel*>(QStringLiteral("lblUnreadRules"));
    QVERIFY(!unread->isHidden());
    QVERIFY2(unread->text().contains(QStringLiteral("Game rule 2 (\"bad\") is left out")), qPrintable(unread->text()));

    // A new rule goes first: the first rule that matches wins.
    AddRule(*page, QStringLiteral("rally*"));
    RulesGrid(*page).setCurrentCell(2, 0);
    Click(*page, "btnRuleUp");
    Click(*page, "btnRuleUp");
    QCOMPARE(RuleRows(*page), QStringList({"rally*|Program name|Rally|on", "gt*|Program name|Profile 2|off",
                                           "old*|Program name|Gone (missing)|off"}));

    // Saving over the rule that couldn't be read is asked first.
    QStringList questions;
    SetQuestionHandler([&](QWidget*, const QString&, const QString& text) {
      questions << text;
      return true;
    });
    Click(*page, "btnSaveRules");
    QTRY_COMPARE(f.Status(), QStringLiteral("Game rules saved: 3 rules"));
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions[0].contains(QStringLiteral("\"bad\"")), qPrintable(questions[0]));
    QCOMPARE(f.ReadFile(QStringLiteral("game-rules.json")), QByteArray(R"({
    "formatVersion": 1,
    "rules": [
        {
            "pattern": "rally*",
            "profile": "Rally",
            "restore": true
        },
        {
            "pattern": "gt*",
            "restore": false,
            "slot": 2
        },
        {
            "pattern": "old*",
            "profile": "Gone",
            "restore": false
        }
    ]
}
)"));
    QVERIFY(unread->isHidden());
    // The rule naming the missing entry is kept, and said to be.
    QCOMPARE(f.messages.size(), size_t(1));
    QCOMPARE(f.messages[0].kind, TMessageKind::Warning);
    QVERIFY2(f.messages[0].text.endsWith(QStringLiteral("Rule 3 (\"old*\"): the library holds no entry \"Gone\".")),
             qPrintable(f.messages[0].text));
    f.messages.clear();

    // The window switches by them at once.
    source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);
    QCOMPARE(notifier->shown, QStringList{"rally.exe started: Switched to \"Rally\"."});
    QVERIFY(f.messages.empty());
  }

  // A fresh install: the rules file's folder isn't there yet, and saving makes it.
  void rulesAreSavedWhereNoFolderIsYet() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, {}, QStringLiteral("fresh/brevak-config")));
    QVERIFY(RallyKeptAt540WhileAt900(f));
    TGameRulesPage* page = OpenRules(f);
    QVERIFY(page);
    AddRule(*page, QStringLiteral("rally*"));

    Click(*page, "btnSaveRules");
    QTRY_COMPARE(f.Status(), QStringLiteral("Game rules saved: 1 rule"));
    QVERIFY(f.messages.empty());
    QVERIFY(f.ReadFile(QStringLiteral("fresh/brevak-config/game-rules.json")).contains("\"pattern\": \"rally*\""));
    source->Start(QStringLiteral("rally.exe"));
    QTRY_COMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);
  }

  // Closing the library window asks before it drops rules changed and not saved; "no" keeps it open
  // with the changes, and rules as they were saved close it without a question.
  void closingWithUnsavedRulesAsks() {
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, GtRules));
    QVERIFY(f.SettleFirstConnection());
    TGameRulesPage* page = OpenRules(f);
    QVERIFY(page);
    auto* library = f.Control<TFormProfileLibrary>("FormProfileLibrary");
    QStringList questions;
    bool answer = false;
    SetQuestionHandler([&](QWidget*, const QString&, const QString& text) {
      questions << text;
      return answer;
    });
    library->close();
    QCOMPARE(questions, QStringList());
    QVERIFY(library->isHidden());

    page = OpenRules(f);
    QVERIFY(page);
    AddRule(*page, QStringLiteral("rally*"));
    QTest::keyClick(library, Qt::Key_Escape);
    QCOMPARE(questions, QStringList{"The game rules were changed and not saved. Close the window and drop the changes?"});
    QVERIFY(library->isVisible());
    QCOMPARE(RuleRows(*page).size(), qsizetype(3));

    answer = true;
    library->close();
    QCOMPARE(questions.size(), qsizetype(2));
    QVERIFY(library->isHidden());
  }

  void badRowOrUnwritableFileChangesNothing_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("message");
    QTest::newRow("invalid pattern") << "[z-a]" << false
                                     << "The game rules were not saved.\n\n"
                                        "Rule 2 (\"[z-a]\"): its pattern is not a valid wildcard pattern.";
    QTest::newRow("empty pattern") << "" << false << "The game rules were not saved.\n\nRule 2: it has no pattern.";
    QTest::newRow("read-only folder") << "rally*" << true
                                      << "The game rules were not saved; the rules file is as it was.\n\n"
                                         "Could not write \"";
  }
  void badRowOrUnwritableFileChangesNothing() {
    QFETCH(QString, pattern);
    QFETCH(bool, readOnly);
    QFETCH(QString, message);
    const QByteArray before = R"({"formatVersion": 1, "rules": [{"pattern": "gt*", "slot": 2}]})";
    const TPermissionsApply permissionsApply;  // before the window, whose file worker keeps it
    TSimulatedProcessSource* source = nullptr;
    TRecordingNotifier* notifier = nullptr;
    TWindowFixture f(WithGames(source, notifier, before, QStringLiteral("rules")));
    const QString folder = f.FilePath(QStringLiteral("rules"));
    const auto openUp = qScopeGuard([&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    if (readOnly) {
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
      if (QFile probe(QDir(folder).filePath(QStringLiteral("probe"))); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QSKIP("this user may write into a read-only folder");
      }
    }
    QVERIFY(f.SettleFirstConnection());
    TGameRulesPage* page = OpenRules(f);
    QVERIFY(page);
    AddRule(*page, pattern);

    Click(*page, "btnSaveRules");
    QTRY_COMPARE(f.messages.size(), size_t(1));
    QCOMPARE(f.messages[0].kind, TMessageKind::Error);
    QVERIFY2(f.messages[0].text.startsWith(message), qPrintable(f.messages[0].text));
    if (readOnly) QVERIFY2(f.Status().startsWith(QStringLiteral("Game rules not saved: Could not write")), qPrintable(f.Status()));
    QCOMPARE(f.ReadFile(QStringLiteral("rules/game-rules.json")), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"game-rules.json"});

    // The window kept its rules: the table's rule, not saved, is dropped once the user says so, and
    // opened again, the library window shows the window's rules.
    QStringList questions;
    SetQuestionHandler([&](QWidget*, const QString&, const QString& text) {
      questions << text;
      return true;
    });
    f.Control<TFormProfileLibrary>("FormProfileLibrary")->close();
    QCOMPARE(questions.size(), qsizetype(1));
    page = OpenRules(f);
    QVERIFY(page);
    QCOMPARE(RuleRows(*page), QStringList{"gt*|Program name|Profile 2|off"});
  }
};

QTEST_MAIN(GameSwitchingTest)
#include "GameSwitchingTest.moc"
