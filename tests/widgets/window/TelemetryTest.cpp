// The Live telemetry window with the real main window and the emulated wheel base: opening it,
// recording what the wheel base streams, replaying the recording into the Debug tab, and what a
// damaged recording, a full disk and a picture that can't be saved do.

#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLocale>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>

#include <functional>
#include <limits>
#include <set>

#include "WindowFixture.h"
#include "views/controls/TFileNameEdit.h"
#include "views/controls/TLiveLabel.h"
#include "telemetry/TTelemetryPlot.h"
#include "telemetry/TTelemetryWindow.h"
#include "telemetry/uTelemetryCsv.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

using TTexts = QMap<QString, QString>;

// Exercises the Live telemetry window, TTelemetryWindow, inside the fixture's main window; Open
// triggers the LiveTelemetry1 action and returns the single window child of the form. Tests record
// the emulated wheel base's stream to a CSV file with Record, parse it with ParseTelemetryCsv and
// replay it into the Debug tab. They then compare the TLiveLabel texts that DebugLabels collects
// after FlushStatistics. Damaged recordings are built from the CSV writer functions and written
// with WriteFile, and each must produce a user message in f.messages. The fixture's freeSpace
// option sets the free space the window is told about, which decides when a recording stops by
// itself.
TTexts DebugLabels(TWindowFixture& f) {
  f.form->FlushStatistics();
  TTexts texts;
  for (TLiveLabel* label : f.Control<QWidget>("TabDebug")->findChildren<TLiveLabel*>())
    texts[label->objectName()] = label->text();
  return texts;
}

TTelemetryWindow* Open(TWindowFixture& f) {
  // Triggering the action opens the window or shows it again; viewMenuOpensOneWindow checks that
  // the same object comes back, so findChild finds one.
  f.Control<QAction>("LiveTelemetry1")->trigger();
  return f.form->findChild<TTelemetryWindow*>();
}

// An encoder reply that no run of the emulated wheel base sends.
void InjectEncoder(TWindowFixture& f, int32_t position) {
  TEncoderReport r;
  r.CurrentPos = position;
  // Only CurrentPos is set, so the tests read the cPos label.
  f.InjectWheelReply(ObjectType::EncoderReport, StatisticsRequestId, TWindowFixture::Encoded(r));
  // On failure, QVERIFY returns only from this helper; the calling test goes on.
  QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
}

QByteArray JoystickRow(int64_t timeUs) {
  TJoystickReport joystick;
  // x carries the time, narrowed to int32, so rows built for different times differ.
  joystick.x = int32_t(timeUs);
  std::string row;
  // The row is written by AppendTelemetryCsvRow, so test files follow that function's exact column
  // layout.
  AppendTelemetryCsvRow(row, TTelemetryReport::From(timeUs, TTelemetryKind::Joystick, joystick.Encode()));
  return QByteArray::fromStdString(row);
}

QString MessageTexts(const TWindowFixture& f) {
  QStringList texts;
  // Joined with newlines so a test can search all messages at once and print them when a check
  // fails.
  for (const auto& m : f.messages) texts << m.text;
  return texts.join(u'\n');
}

}  // namespace

class TelemetryTest : public QObject {
  Q_OBJECT

  // Records `ms` of the emulated wheel base's stream to `path`; every report handled is recorded.
  void Record(TWindowFixture& f, TTelemetryWindow* window, const QString& path, int ms) {
    // The spy exists before recording starts, so an early recordingEnded is still caught.
    QSignalSpy ended(window, &TTelemetryWindow::recordingEnded);
    window->StartRecording(path);
    f.wheel->StartStreaming(1000);
    QTest::qWait(ms);
    f.wheel->StopStreaming();
    // Syncing after streaming stops lets every streamed report be handled before StopRecording.
    QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
    window->StopRecording();
    QVERIFY(ended.wait(5000));
    // The signal's first argument must be an empty string, which these tests take as a recording
    // ended without error.
    QCOMPARE(ended.front().front().toString(), QString());
  }

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void viewMenuOpensOneWindow() {
    TWindowFixture f(TWindowFixture::NoDevices());
    QAction* action = f.Control<QAction>("LiveTelemetry1");
    // F3 is the action's shortcut, and the same action sits in the View1 menu.
    QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F3));
    QVERIFY(f.Control<QMenu>("View1")->actions().contains(action));
    TTelemetryWindow* window = Open(f);
    QVERIFY(window && window->isVisible());
    // After a close, opening again must return the same window, not a second one.
    window->close();
    QCOMPARE(Open(f), window);
    QCOMPARE(f.form->findChildren<TTelemetryWindow*>().size(), 1);
    QVERIFY(window->isVisible());
  }

  // Escape and Ctrl+W close the window, and so does F3 from either window; F3 opens it again.
  void keyboardClosesTheWindow_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("inMainWindow");
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape) << false;
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W) << false;
    QTest::newRow("F3") << QKeySequence(Qt::Key_F3) << false;
    QTest::newRow("F3 in the main window") << QKeySequence(Qt::Key_F3) << true;
  }

  void keyboardClosesTheWindow() {
    QFETCH(QKeySequence, key);
    QFETCH(bool, inMainWindow);
    TWindowFixture f(TWindowFixture::NoDevices());
    // The main window is shown so it can be activated for the last row and for the reopen below.
    f.form->show();
    TTelemetryWindow* window = Open(f);
    QWidget* target = inMainWindow ? static_cast<QWidget*>(f.form.get()) : window;
    // The target is activated and awaited so the key reaches a window that has focus.
    target->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target));
    QTest::keySequence(target, key);
    QVERIFY(!window->isVisible());

    // F3 pressed in the main window must open the closed window again.
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QTest::keySequence(f.form.get(), QKeySequence(Qt::Key_F3));
    QVERIFY(window->isVisible());
  }

  // A screen reader finds the window and every control in it by name, and reads each plot's
  // newest values.
  void windowAndPlotsAreNamedForScreenReaders() {
    TWindowFixture f(TWindowFixture::NoDevices());
    TTelemetryWindow* window = Open(f);
    const auto text = [](QWidget* widget, QAccessible::Text kind) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      // A widget without an accessible interface yields a placeholder text, so the comparison
      // fails with that text instead of dereferencing null.
      return accessible ? accessible->text(kind) : QStringLiteral("(not accessible)");
    };
    QCOMPARE(text(window, QAccessible::Name), QStringLiteral("Live telemetry"));
    // What a screen reader walks: everything shown but empty labels has a name.
    std::set<QObject*> walked;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      // Recursion visits every visible descendant and records its object. A QVERIFY2 inside the
      // lambda returns only from that call, so the failure is recorded and the walk continues
      // elsewhere.
      for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->state().invisible) continue;
        walked.insert(child->object());
        // Static text is exempt because empty labels have no name. The failure message gives the
        // object's name and class.
        if (child->role() != QAccessible::StaticText)
          QVERIFY2(!child->text(QAccessible::Name).isEmpty(),
                   qPrintable(child->object()->objectName() + u' ' + child->object()->metaObject()->className()));
        walk(child);
      }
    };
    walk(QAccessible::queryAccessibleInterface(window));
    const std::vector<TTelemetryPlot*>& plots = window->Plots();
    // Each plot must have been reached by the walk, not just carry a name.
    for (TTelemetryPlot* plot : plots) QVERIFY(walked.count(plot));
    QStringList names;
    for (TTelemetryPlot* plot : plots) names << text(plot, QAccessible::Name);
    // The order fixes the indices: plots[3] is Effects, which is used below.
    QCOMPARE(names, QStringList({"Steering (degrees)", "Encoder speed", "Total force (shaded: at the limit)", "Effects",
                                 "Calculated"}));
    // Before any data arrives, each plot's description says "no value yet" for every value it
    // shows.
    QCOMPARE(text(plots.front(), QAccessible::Description), QStringLiteral("Steering: no value yet"));
    QCOMPARE(text(plots.back(), QAccessible::Description),
             QStringLiteral("Stop force: no value yet, User force: no value yet"));

    window->SetSteeringRange(900);
    TJoystickReport joystick;
    joystick.x = 50000;
    QVERIFY(window->AddLive(TTelemetryKind::Joystick, joystick.Encode()));
    // With steering range 900 and x of 50000, the first plot must read 225.00. QTRY_COMPARE polls
    // because the description may not update at once.
    QTRY_COMPARE(text(plots.front(), QAccessible::Description), QStringLiteral("Steering: 225.00"));
    // Only the effects the plot shows.
    window->SetEffectVisible(TChannel::Spring, false);
    QVERIFY(!text(plots[3], QAccessible::Description).contains(QStringLiteral("Spring")));
    // plots[3] is Effects. With Spring hidden, its description must start with Constant and then
    // Damper.
    QVERIFY(text(plots[3], QAccessible::Description).startsWith(QStringLiteral("Constant: no value yet, Damper: ")));
  }

  void replayOfARecordingShowsTheOriginalLabels() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TTelemetryWindow* window = Open(f);
    const QString path = f.FilePath(QStringLiteral("run.csv"));
    // The kinds check below requires every report kind to appear within these 800 ms.
    Record(f, window, path, 800);
    const TTexts original = DebugLabels(f);

    const TTelemetryCsv csv = ParseTelemetryCsv(f.ReadFile(QStringLiteral("run.csv")).toStdString());
    QVERIFY(csv.errors.empty());
    std::set<TTelemetryKind> kinds;
    for (const TTelemetryReport& r : csv.reports) kinds.insert(r.kind);
    // Distinct kinds are counted against TelemetryKindCount, so every kind must occur at least
    // once.
    QCOMPARE(kinds.size(), TelemetryKindCount);

    // Changing a label first means that matching the original later shows the replay restored it,
    // not that nothing changed.
    InjectEncoder(f, 424242);
    QCOMPARE(DebugLabels(f).value(QStringLiteral("cPos")), QStringLiteral("424242"));
    // A replay writes no debug log: its lines would read as the wheel base's.
    f.Control<TFileNameEdit>("LogfileSelector")->setText(f.FilePath(QStringLiteral("debug.log")));
    f.Control<QGroupBox>("enableLogTofile")->setChecked(true);

    // The fastest speed keeps the replay short; the test waits for ReplayAtEnd, not a fixed time.
    window->SetReplaySpeed(TReplaySpeed::Fastest);
    QSignalSpy started(window, &TTelemetryWindow::replayStarted);
    window->OpenRecording(path);
    QVERIFY(started.wait(5000));
    // The status bar names the file being replayed.
    QVERIFY(f.Status().startsWith(QStringLiteral("Replay of \"run.csv\"")));
    QVERIFY(TWindowFixture::WaitFor([&] { return window->ReplayAtEnd(); }));
    // At the end of the replay, the labels must equal those the recorded live run left.
    QCOMPARE(DebugLabels(f), original);
    QVERIFY(!window->Data().Series(TChannel::TotalForce).Samples().empty());
    QVERIFY(!QFile::exists(f.FilePath(QStringLiteral("debug.log"))));

    // Live figures wait while the replay shows, and come back after it.
    InjectEncoder(f, 777);
    // An encoder reply during the replay must not reach the labels.
    QCOMPARE(DebugLabels(f), original);
    window->EndReplay();
    QVERIFY(f.Status().startsWith(QStringLiteral("Replay ended")));
    // Sent again after EndReplay, the value now shows.
    InjectEncoder(f, 777);
    QCOMPARE(DebugLabels(f).value(QStringLiteral("cPos")), QStringLiteral("777"));
    // The whole round trip must raise no user message.
    QVERIFY(f.messages.empty());
  }

  // Closing the window lets go of the Debug tab: a replay ends there, and one still being read
  // never starts; the wheel base's figures show again.
  void closingTheWindowEndsTheReplay_data() {
    QTest::addColumn<bool>("whileLoading");
    QTest::newRow("replay showing") << false;
    QTest::newRow("recording still being read") << true;
  }

  void closingTheWindowEndsTheReplay() {
    QFETCH(bool, whileLoading);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TTelemetryWindow* window = Open(f);
    // The two joystick rows are 60,000,000 µs, a minute of recorded time, apart.
    const QString path = f.WriteFile(QStringLiteral("run.csv"), QByteArray::fromStdString(TelemetryCsvHeader()) +
                                                                    JoystickRow(0) + JoystickRow(60'000'000));
    QSignalSpy started(window, &TTelemetryWindow::replayStarted);
    window->OpenRecording(path);
    // In the loading row the window closes without waiting for replayStarted, so the file may
    // still be being read.
    if (!whileLoading) QVERIFY(started.wait(5000));
    window->close();
    // Waiting for the global pool and then processing events lets a result finished after the
    // close arrive before the checks.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();  // the reading's result, if it came after the close
    QVERIFY(!window->Replaying());
    QVERIFY(!window->LoadingRecording());
    // An enabled Open button means the window is ready for another recording.
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("btnOpen"))->isEnabled());
    QVERIFY(!f.Status().contains(QStringLiteral("Replay of")));
    // Only a replay that had started reports handing the Debug tab back.
    if (!whileLoading) QVERIFY(f.Status().contains(QStringLiteral("the Debug tab shows the wheel base again")));
    InjectEncoder(f, 777);
    QCOMPARE(DebugLabels(f).value(QStringLiteral("cPos")), QStringLiteral("777"));
    QVERIFY(f.messages.empty());
  }

  void damagedRecordingsNameTheLine_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("replayed");
    QTest::addColumn<qint64>("sparseSize");  // the file grown to this size with holes; 0 leaves it

    const QByteArray header = QByteArray::fromStdString(TelemetryCsvHeader());
    const QByteArray good = JoystickRow(0) + JoystickRow(1000) + JoystickRow(2000);
    const QByteArray bad = "5000,joystick,12,x" + QByteArray(44 - 2, ',') + "\r\n";
    // 4 reports replay: the three good rows and the row after the bad one.
    QTest::newRow("a bad row among good ones")
        << header + good + bad + JoystickRow(6000)
        << "\"bad.csv\": line 5: joystick.y \"x\" is not a number. The 4 reports that could be read are replayed." << 4
        << qint64(0);
    QTest::newRow("cut off in the middle of a row")
        << header + good + "3000,joy"
        << "\"bad.csv\": line 5: cut short (the recording ends in the middle of this row). The 3 reports that could be read are replayed."
        << 3 << qint64(0);
    const QString notOne =
        "\"bad.csv\": line 1: not a telemetry recording (the first line is not its header row). Nothing could be replayed.";
    std::string gap;
    // The gap row stands for 57 missing reports but is no report itself, so the three good rows
    // and the row after it replay, 4 in all.
    AppendTelemetryCsvGapRow(gap, 3000, 57);
    QTest::newRow("a gap the disk left")
        << header + good + QByteArray::fromStdString(gap) + JoystickRow(6000)
        << "\"bad.csv\": 57 reports are missing where the disk fell behind while it was recorded; the replay passes over the gaps."
        << 4 << qint64(0);
    QTest::newRow("not a recording") << QByteArray("Name,Score\r\nAda,12\r\n") << notOne << 0 << qint64(0);
    // Picked by mistake: refused on its first line, never read whole into memory.
    QTest::newRow("64 GB of something else") << QByteArray("PK\x03\x04") << notOne << 0 << (qint64(64) << 30);
    // A genuine recording beyond the bound: refused, never read whole into memory.
    QTest::newRow("a recording of 64 GB")
        << header + good << "\"bad.csv\": too large to replay: a recording can be at most 256 MB. Nothing could be replayed."
        << 0 << (qint64(64) << 30);
    // A header with no rows leaves nothing to replay.
    QTest::newRow("a header alone")
        << header << "\"bad.csv\": the recording holds no reports. Nothing could be replayed." << 0 << qint64(0);
    // The plots' grid, the position slider and the replay's clock would all run away with it.
    QTest::newRow("the largest time") << header + JoystickRow(std::numeric_limits<int64_t>::max())
                                      << "\"bad.csv\": line 2: time 9223372036854775807 is beyond the 604800000000 "
                                         "microseconds (a week) a recording can last. Nothing could be replayed."
                                      << 0 << qint64(0);
    // 10,000 nines and an x form one oversized field. The message quotes only its first 40
    // characters and an ellipsis, and the three good rows replay.
    QTest::newRow("an enormous column")
        << header + good + "5000,joystick,12," + QByteArray(10'000, '9') + "x" + QByteArray(44 - 2, ',') + "\r\n"
        << "\"bad.csv\": line 5: joystick.y \"" + QString(40, u'9') +
               "\u2026\" is not a number. The 3 reports that could be read are replayed."
        << 3 << qint64(0);
  }

  void damagedRecordingsNameTheLine() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(int, replayed);
    QFETCH(qint64, sparseSize);
    TWindowFixture f(TWindowFixture::NoDevices());
    TTelemetryWindow* window = Open(f);
    window->SetReplaySpeed(TReplaySpeed::Fastest);
    const QString path = f.WriteFile(QStringLiteral("bad.csv"), content);
    QVERIFY(!path.isEmpty());
    // QFile::resize extends the file with a hole; a file system that can't hold such a file skips
    // the row.
    if (sparseSize > 0 && !QFile::resize(path, sparseSize)) QSKIP("this file system holds no such file");
    window->OpenRecording(path);
    // Only the first message is compared.
    QVERIFY(TWindowFixture::WaitFor([&] { return !f.messages.empty(); }));
    QCOMPARE(f.messages.front().text, message);
    // Replaying is expected exactly when some reports could be read.
    QCOMPARE(window->Replaying(), replayed > 0);
    if (replayed == 0) return;
    QVERIFY(TWindowFixture::WaitFor([&] { return window->ReplayAtEnd(); }));
    // Each replayed joystick row adds one Steering sample, so the count equals replayed.
    QCOMPARE(int(window->Data().Series(TChannel::Steering).Samples().size()), replayed);
  }

  void fullDiskStopsTheRecordingNotTheProgram() {
    // /dev/full accepts the open but fails every write with "No space left on device".
    if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
    TWindowFixture::TOptions options;
    options.freeSpace = [](const QString&) { return int64_t(-1); };  // a device's: unknown
    TWindowFixture f(options);
    QVERIFY(f.SettleFirstConnection());
    TTelemetryWindow* window = Open(f);
    QSignalSpy ended(window, &TTelemetryWindow::recordingEnded);
    window->StartRecording(QStringLiteral("/dev/full"));
    f.wheel->StartStreaming(1000);
    // The failing write must end the recording within 5 s, with the program still running.
    QVERIFY(ended.wait(5000));
    QVERIFY(!window->Recording());
    QVERIFY2(MessageTexts(f).contains(QStringLiteral("No space left on device")), qPrintable(MessageTexts(f)));
    // The window goes on: plotting, and recording somewhere else.
    f.wheel->StopStreaming();
    QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
    // Steering samples show the window kept plotting the stream after the recording failed.
    QVERIFY(!window->Data().Series(TChannel::Steering).Samples().empty());
    // A second recording, to an ordinary file, must work and hold reports.
    Record(f, window, f.FilePath(QStringLiteral("run.csv")), 200);
    QVERIFY(!ParseTelemetryCsv(f.ReadFile(QStringLiteral("run.csv")).toStdString()).reports.empty());
  }

  // A recording forgotten on a disk that fills up ends by itself, and the Record button says so.
  void aNearlyFullDiskStopsTheRecording() {
    TWindowFixture::TOptions options;
    // 100 MiB, 104857600 bytes, is below the 500 MB the message names, so the recording stops by
    // itself.
    options.freeSpace = [](const QString&) { return int64_t(100) << 20; };
    TWindowFixture f(options);
    QVERIFY(f.SettleFirstConnection());
    TTelemetryWindow* window = Open(f);
    auto* record = window->findChild<QPushButton*>(QStringLiteral("btnRecord"));
    QSignalSpy ended(window, &TTelemetryWindow::recordingEnded);
    window->StartRecording(f.FilePath(QStringLiteral("run.csv")));
    // While recording the button reads Stop, and after the automatic stop it reads Record… again.
    QCOMPARE(record->text(), QStringLiteral("Stop"));
    f.wheel->StartStreaming(1000);
    QVERIFY(ended.wait(5000));
    f.wheel->StopStreaming();
    QVERIFY(!window->Recording());
    QCOMPARE(record->text(), QStringLiteral("Record…"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblRecording"))->text(), QStringLiteral("Recording stopped"));
    QCOMPARE(MessageTexts(f), QStringLiteral("The recording stopped: the disk has less than 500 MB free. The file keeps every "
                                             "row written before."));
    // Only the header reached the file: the stop came before any report row was written.
    QCOMPARE(f.ReadFile(QStringLiteral("run.csv")).toStdString(), TelemetryCsvHeader());
  }

  // The time grid ends where the clock does: drawing it near either end neither wraps nor hangs.
  void plotsDrawAtTheClocksEnds() {
    TWindowFixture f(TWindowFixture::NoDevices());
    TTelemetryWindow* window = Open(f);
    constexpr int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    // Each pair spans 60,000,000 at one end of int64: from max - 60000000 to max, and from min to
    // min + 60000000.
    for (const auto& [from, to] : {std::pair{max - 60'000'000, max}, std::pair{min, min + 60'000'000}}) {
      TTelemetryPlot* plot = window->Plots().back();  // the one with the time labels
      plot->SetTimeRange(from, to);
      // A non-null grab means the plot painted at that range and returned.
      QVERIFY(!plot->grab().isNull());
    }
  }

  void plotsAreSavedAsAPicture() {
    TWindowFixture f(TWindowFixture::NoDevices());
    TTelemetryWindow* window = Open(f);
    QSignalSpy saved(window, &TTelemetryWindow::pictureSaved);
    const QString path = f.FilePath(QStringLiteral("plots.png"));
    window->ExportPng(path);
    QVERIFY(saved.wait(5000));
    // pictureSaved's second argument must be an empty string for a save that worked.
    QCOMPARE(saved.front().at(1).toString(), QString());
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    // The picture must be as wide as a plot.
    QCOMPARE(picture.width(), window->Plots().front()->width());

    // A folder that doesn't exist makes the save fail; the same spy waits for a second emission.
    window->ExportPng(f.FilePath(QStringLiteral("no such folder/plots.png")));
    QVERIFY(saved.wait(5000));
    // The failure reaches the user as a message that starts by naming the picture.
    QVERIFY2(MessageTexts(f).startsWith(QStringLiteral("Cannot save the picture \"")), qPrintable(MessageTexts(f)));
  }
};

QTEST_MAIN(TelemetryTest)
#include "TelemetryTest.moc"
