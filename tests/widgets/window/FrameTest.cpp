// The main window's frame: caption, tabs, status panels, timers, menu, start-up settings, the two
// ways of leaving, and the status and log channels.

#include <QAction>
#include <QListWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>

#include "WindowFixture.h"
#include "views/fGuide.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

// Each slot builds its own TWindowFixture, mostly with NoDevices, so the window starts with
// nothing connected and a fresh settings file in the test's folder; slots named with a _data
// suffix feed rows to the slot of the same name without it.
class FrameTest : public QObject {
  Q_OBJECT
 private slots:
  // The window has a fixed size because its minimum equals its maximum, and it offers no maximize
  // button; of the five tabs, Pedal exists but is hidden, and Base is the one shown first.
  void captionSizeAndTabs() {
    TWindowFixture f(TWindowFixture::NoDevices());
    QCOMPARE(f.form->windowTitle(), QStringLiteral("Brevak Configuration v1.0.0.0"));
    QCOMPARE(f.form->width(), 1081);
    QCOMPARE(f.form->minimumSize(), f.form->maximumSize());
    QVERIFY(!(f.form->windowFlags() & Qt::WindowMaximizeButtonHint));
    auto* pages = f.Control<QTabWidget>("PageControl");
    QCOMPARE(pages->count(), 5);
    const QStringList captions = {"Base", "Hardware", "Shifter", "Pedal", "Debug"};
    for (int i = 0; i < pages->count(); ++i) {
      QCOMPARE(pages->tabText(i), captions[i]);
      // A tab's visibility is checked against its caption: every tab is visible except the one
      // captioned "Pedal".
      QCOMPARE(pages->isTabVisible(i), captions[i] != QLatin1String("Pedal"));
    }
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabBase"));
  }

  // Rows give a panel's index, width and starting text for panels 1 to 9 of the ten; panel 0, the
  // wide status panel, is checked in startupStatusShowsScreenDensity.
  void statusPanels_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::newRow("sel") << 1 << 50 << "Sel";
    QTest::newRow("shifter number") << 2 << 100 << "";
    QTest::newRow("wheel light") << 3 << 19 << "Disconnected";
    QTest::newRow("wheel") << 4 << 50 << "Wheel";
    QTest::newRow("shifter light") << 5 << 19 << "Disconnected";
    QTest::newRow("shifter") << 6 << 50 << "Shifter";
    QTest::newRow("pedal light") << 7 << 19 << "Disconnected";
    QTest::newRow("pedal") << 8 << 50 << "Pedal";
    QTest::newRow("firmware: none made up before a wheel base says") << 9 << 50 << "";
  }
  // The program shows its window before it builds the hidden tabs and opens the devices; once
  // the window has painted, the rest follows and the devices connect as they always did.
  void programShowsTheWindowFirstThenCompletesTheStart() {
    // Only the deferred start is switched on here; the other options keep their defaults, with
    // devices present.
    TWindowFixture::TOptions options;
    options.completeAfterFirstPaint = true;
    TWindowFixture f(options);
    // The fixture records whether the Debug tab existed before the window showed; false means
    // building it waited for the first paint.
    QVERIFY(!f.debugTabBuiltBeforeShow);
    QVERIFY(f.Settle());
    QCOMPARE(f.Panel(ShifterLight), QStringLiteral("Connected"));
    // The PWM frequency list is filled only once the start completes, with one entry for each item
    // in PwmFreqItems.
    QCOMPARE(f.Control<QComboBox>("pwmFreq")->count(), int(PwmFreqItems.size()));
    QVERIFY(f.Control<QTimer>("DevMon")->isActive());
    QVERIFY(f.Control<QTimer>("ShifterPos")->isActive());  // shown before the start completed
    QVERIFY(f.Logged(QStringLiteral("Wheel found and connected.")));
  }

  // Runs once for each row of statusPanels_data; each run builds a new window.
  void statusPanels() {
    QFETCH(int, panel);
    QFETCH(int, width);
    QFETCH(QString, text);
    TWindowFixture f(TWindowFixture::NoDevices());
    QCOMPARE(f.form->StatusPanels().Count(), 10);
    QCOMPARE(f.form->StatusPanels().Width(panel), width);
    QCOMPARE(f.Panel(panel), text);
  }

  void startupStatusShowsScreenDensity() {
    TWindowFixture f(TWindowFixture::NoDevices());
    QCOMPARE(f.form->StatusPanels().Width(0), 620);
    // The start-up text in panel 0 is a bracketed stamp of three two-digit groups followed by
    // "PPI:" and a number.
    QVERIFY(QRegularExpression(QStringLiteral(R"(^\[\d\d.\d\d.\d\d\] PPI:\d+$)")).match(f.Panel(0)).hasMatch());
  }

  // IncAngle and DecAngle wait stopped with a 100 ms interval; every other timer listed runs from
  // the start.
  void timers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("running");
    QTest::newRow("DevMon") << "DevMon" << 1000 << true;
    QTest::newRow("WidthController") << "WidthController" << 1000 << true;
    QTest::newRow("timerTips") << "timerTips" << 3000 << true;
    QTest::newRow("ShifterPos") << "ShifterPos" << 100 << true;
    QTest::newRow("timShifterReport") << "timShifterReport" << 1000 << true;
    QTest::newRow("IncAngle") << "IncAngle" << 100 << false;
    QTest::newRow("DecAngle") << "DecAngle" << 100 << false;
  }
  void timers() {
    QFETCH(QString, name);
    QFETCH(int, interval);
    QFETCH(bool, running);
    TWindowFixture f(TWindowFixture::NoDevices());
    f.form->show();  // the timers of a window off the screen: HiddenWindowTest
    auto* timer = f.form->findChild<QTimer*>(name);
    QVERIFY(timer);
    QCOMPARE(timer->interval(), interval);
    QCOMPARE(timer->isActive(), running);
  }

  // E1 carries two shortcuts in this order, the first being the one the menu shows; H2 opens the
  // guide and N1 the About message.
  void menu() {
    TWindowFixture f(TWindowFixture::NoDevices());
    // Alt+X shows in the menu; Ctrl+Q, the usual key, ends the program too.
    QCOMPARE(f.Control<QAction>("E1")->shortcuts(),
             QList<QKeySequence>({QKeySequence(QStringLiteral("Alt+X")), QKeySequence(QStringLiteral("Ctrl+Q"))}));
    QCOMPARE(f.Control<QAction>("ImportProfile1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(f.Control<QAction>("ExportProfile1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QCOMPARE(f.Control<QAction>("P1")->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(f.Control<QAction>("H2")->shortcut(), QKeySequence(Qt::Key_F1));
    f.Control<QAction>("H2")->trigger();
    f.Control<QAction>("N1")->trigger();
    // Help shows the user guide in a window of its own; About is a message.
    QCOMPARE(f.messages.size(), size_t(1));
    QVERIFY(f.messages[0].text.startsWith(QStringLiteral("Brevak Wheel Configuration v1.0\r\n")));
    QVERIFY(f.form->findChild<TFormGuide*>()->isVisible());
  }

  // Triggering Help twice must leave a single guide window, so the second trigger reuses the
  // first; every picture the page names must load and fit within MaxPictureWidth.
  void guideIsOneWindowShowingEveryPictureItNames() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.Control<QAction>("H2")->trigger();
    f.Control<QAction>("H2")->trigger();
    QCOMPARE(f.form->findChildren<TFormGuide*>().size(), 1);
    TGuideBrowser* browser = f.form->findChild<TFormGuide*>()->Browser();
    const QTextDocument* page = browser->document();
    QCOMPARE(page->firstBlock().text(), QStringLiteral("Brevak Configuration: user guide"));
    QCOMPARE(page->firstBlock().blockFormat().headingLevel(), 1);
    QStringList pictures;
    // Walks every fragment of every block and collects the names of the image fragments, in
    // document order.
    for (QTextBlock block = page->firstBlock(); block.isValid(); block = block.next())
      for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
        if (fragment.fragment().charFormat().isImageFormat())
          pictures << fragment.fragment().charFormat().toImageFormat().name();
    QVERIFY(pictures.size() >= 5);
    for (const QString& picture : pictures) {
      const QImage image = browser->loadResource(QTextDocument::ImageResource, QUrl(picture)).value<QImage>();
      QVERIFY2(!image.isNull(), qPrintable(picture));
      QVERIFY2(image.width() <= TGuideBrowser::MaxPictureWidth, qPrintable(picture));
    }
  }

  // The guide's headings, in a list a screen reader moves through: choosing one puts the text's
  // caret on that heading, from where the arrow keys read on line by line.
  void guideGoesFromHeadingToHeading() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.Control<QAction>("H2")->trigger();
    TFormGuide* guide = f.form->findChild<TFormGuide*>();
    // The expected headings are the blocks with a heading level above zero, in page order; the
    // contents list must name exactly these, in the same order, once each item is trimmed.
    QStringList headings;
    for (QTextBlock block = guide->Browser()->document()->firstBlock(); block.isValid(); block = block.next())
      if (block.blockFormat().headingLevel() > 0) headings << block.text();
    QListWidget* contents = guide->Contents();
    QStringList listed;
    for (int row = 0; row < contents->count(); ++row) listed << contents->item(row)->text().trimmed();
    QCOMPARE(listed, headings);
    QVERIFY(listed.contains(QStringLiteral("Keys")));

    // The signal is emitted directly to stand for a user choosing the entry; indexOf returns
    // qsizetype, while QListWidget::item takes an int.
    emit contents->itemActivated(contents->item(int(listed.indexOf(QStringLiteral("Keys")))));
    QTextCursor caret = guide->Browser()->textCursor();
    QCOMPARE(caret.block().text(), QStringLiteral("Keys"));
    QVERIFY(guide->Browser()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // The block after a heading holds text, so the arrow keys read on from the caret and do not
    // land on an empty line.
    caret.movePosition(QTextCursor::NextBlock);
    QVERIFY(!caret.block().text().isEmpty());
  }

  void switchesReadAtStart() {
    // The settings text uses CRLF line endings, matching what the window writes (see
    // logToFileSwitchIsStoredOnClick).
    TWindowFixture f(TWindowFixture::NoDevices("[Debug]\r\nLogToFile=1\r\n\r\n[General]\r\nAnimatedWheel=1\r\n"));
    QVERIFY(f.Control<QGroupBox>("enableLogTofile")->isChecked());
    QVERIFY(f.Control<QCheckBox>("chkAnimate")->isChecked());
  }

  void logToFileSwitchIsStoredOnClick() {
    TWindowFixture f(TWindowFixture::NoDevices());
    auto* box = f.Control<QGroupBox>("enableLogTofile");
    // setChecked does not emit clicked, so the test emits it by hand; the settings write follows
    // that signal.
    box->setChecked(true);
    emit box->clicked(true);
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("[Debug]\r\nLogToFile=1\r\n"));
  }

  // close() takes the normal closing path: it stores the chosen profile index (3) under [Profiles]
  // and stops each timer listed.
  void closingStoresTheProfileAndStopsTimers() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.Control<QComboBox>("cProfiles")->setCurrentIndex(3);
    QVERIFY(f.form->close());
    QVERIFY(f.form->Closing());
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("[Profiles]\r\nActiveProfile=3\r\n"));
    for (const char* name : {"ShifterPos", "DecAngle", "IncAngle", "DevMon", "timerTips", "WidthController"})
      QVERIFY2(!f.form->findChild<QTimer*>(QString::fromLatin1(name))->isActive(), name);
  }

  // Leaving through E1 and then destroying the form writes no ActiveProfile, unlike close().
  void exitStoresNothing() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.Control<QComboBox>("cProfiles")->setCurrentIndex(3);
    f.Control<QAction>("E1")->trigger();
    f.form.reset();
    QVERIFY(!f.ReadFile(QStringLiteral("brevak.ini")).contains("ActiveProfile"));
  }

  // The settings path runs through "blocker", made here as a plain file, so the folder cannot
  // exist; closing still succeeds, logs exactly one line and shows no message box.
  void closingWithAnUnwritableSettingsFileLogsAndCloses() {
    // The settings file's folder is a plain file: every write fails.
    TWindowFixture f(TWindowFixture::NoDevices({}, QStringLiteral("blocker/brevak.ini")));
    QFile blocker(f.FilePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(f.form->close());
    QVERIFY(f.LogMessages().filter(QStringLiteral("Could not store the active profile")).size() == 1);
    QVERIFY(f.messages.empty());
  }

  // SetAppStatus reaches panel 0 and the log memo but not the log file; an empty SetSysLog still
  // writes a stamped line, so the file ends with "] " followed by CRLF.
  void statusAndLogChannels() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.form->SetAppStatus(QStringLiteral("status only"));
    f.form->SetSysLog(QStringLiteral("a log line"));
    f.form->SetSysLog(QString());
    QVERIFY(f.Panel(0).endsWith(QLatin1String("] status only")));
    QVERIFY(f.Logged(QStringLiteral("status only")));
    QVERIFY(f.Logged(QStringLiteral("a log line")));
    f.form.reset();  // the logger writes what it still holds
    const QByteArray log = f.ReadFile(QStringLiteral("application.log"));
    QVERIFY(!log.contains("status only"));
    QVERIFY(QRegularExpression(QStringLiteral(R"(^\[\d\d.\d\d.\d\d\] a log line\r\n\[\d\d.\d\d.\d\d\] \r\n$)"))
                .match(QString::fromLocal8Bit(log))
                .hasMatch());
  }

  // Both timer handlers are called directly rather than waited for; the width handler caps the two
  // controls at 150 and 300.
  void layoutTimerFixesWidthsAndTipsRotate() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.form->WidthControllerTimer();
    QCOMPARE(f.Control<QLabel>("dFFBSawDownForce")->maximumWidth(), 150);
    QCOMPARE(f.Control<QCheckBox>("chkAbsEncoder")->maximumWidth(), 300);
    const QStringList tips = {"Those grid lines are draggable. Make use of  the feature.",
                              "You can only display one debug stat at a time.",
                              "Factory reset will clear all saved data from the ROM.",
                              "After you disable LED, re-plug your device."};
    // Eight calls is twice the number of tips, so a rotation through the list goes past its end at
    // least once; the label must still show one of the four.
    for (int i = 0; i < 8; ++i) {
      f.form->timerTipsTimer();
      QVERIFY(tips.contains(f.Control<QLabel>("lblTips")->text()));
    }
  }
};

// QTEST_MAIN creates the application and runs each private slot in turn; the .moc include is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(FrameTest)
#include "FrameTest.moc"
