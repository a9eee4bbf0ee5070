// The Shifter tab's calibration grid on the shown window with the emulated shifter: dragging the
// lines with the mouse, the gear numbers' layout, the trail, and a calibration from the click on
// "Calibrate" to "Finish", or to the shifter being unplugged half-way.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include "ShifterFixture.h"
#include "views/controls/TGridLine.h"
#include "views/controls/TGridPanel.h"
#include "wheelbase/uLittleEndian.h"

using namespace brevak;
using brevak::testkit::TShifterWindow;

namespace {

const char* const LineNames[] = {"x1", "x2", "x3", "y1", "y2"};
const QList<int> StartLines = {52, 112, 175, 82, 164};
const char* const HeldControls[] = {"btnShifterSave", "comboDebugStat", "btnFactoryReset", "comboInversionMode",
                                    "ShifterType"};

const QString Instruction = QStringLiteral(
    "Please follow the below instruction to calibrate your shifter.\r\n"
    "Step 1: Click on Calibrate button (it will turn into Finish)\r\n"
    "Step 2: Switch your shifter to the top-most, left-most, bottom-most, right-most positions (do it several "
    "times to ensure min and max positions can be found)\r\n"
    "Step 3: Click Finish when you're done\r\n"
    "Step 4: Click Save to persist calibrated information to ROM");

// Reads the five line positions in the same order as LineNames, so the result can be compared with
// StartLines after one entry is replaced.
QList<int> Lines(TShifterWindow& f) {
  QList<int> lines;
  for (const char* name : LineNames) lines << f.Control<TGridLine>(name)->position();
  return lines;
}

// Returns true only when every one of HeldControls matches `enabled`; the first mismatch returns
// false, so a check for false means all five are disabled, not just some.
bool HeldControlsEnabled(TShifterWindow& f, bool enabled) {
  for (const char* name : HeldControls)
    if (f.Control<QWidget>(name)->isEnabled() != enabled) return false;
  return true;
}

// Drags `line` by `delta` screen pixels in four steps with `button` held, as a hand would: the
// mouse travels over the screen while the line moves under it.
void Drag(TGridLine* line, QPoint delta, Qt::MouseButton button) {
  // The press point lies 10 pixels across the line and 150 along it, so it lands on the line
  // whichever way the line runs.
  const QPoint grip = line->orientation() == Qt::Vertical ? QPoint(10, 150) : QPoint(150, 10);
  // The start is held in screen coordinates because the line moves under the mouse; each step is
  // mapped back into the line's current frame. With a delta of (-100, 0), the mouse visits -25,
  // -50, -75 and -100 pixels from the start.
  const QPoint start = line->mapToGlobal(grip);
  QTest::mousePress(line, button, {}, grip);
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(line, line->mapFromGlobal(start + delta * step / 4));
  // The release goes to the full delta, which is the same point as the fourth move.
  QTest::mouseRelease(line, button, {}, line->mapFromGlobal(start + delta));
}

// The window shown on the Shifter tab, the shifter's H-pattern mode already reported, so that the
// stick's gears change nothing else.
bool ShowOnTheShifterTab(TShifterWindow& f) {
  // The window must be exposed before the mouse and key events, or they reach a widget that is not
  // on the screen.
  f.form->show();
  // The steps are joined with &&, so each runs only if the ones before it succeeded; a false
  // result does not say which step failed.
  return QTest::qWaitForWindowExposed(f.form.get()) && f.ShowShifterTab() && f.InjectGears(0x0400) &&
         f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }) &&
         f.Sync(*f.shifter, EmulatedShifter::Interface);
}

}  // namespace

// Each test builds its own TShifterWindow, so no state carries over between tests or between the
// rows of a data-driven test.
class CalibrationGridTest : public QObject {
  Q_OBJECT
 private slots:
  // The line index points into LineNames and StartLines. The rows show a gap of at least 10
  // between neighbours and the edges 10 and 235: x1 at 52 dragged +200 stops at 102, which is 10
  // short of x2 at 112. Dragging x2 -200 stops at 62, 10 past x1. Only the component along the
  // line's travel counts: "y1 sideways" stays at 82, and "x2 a little" ends at 112 + 20 = 132
  // despite its 30 down.
  void draggingALineStopsAtItsLimits_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("position");
    QTest::newRow("x1 to the left edge") << 0 << QPoint(-100, 0) << int(Qt::LeftButton) << 10;
    QTest::newRow("x1 onto x2") << 0 << QPoint(200, 0) << int(Qt::LeftButton) << 102;
    QTest::newRow("x2 onto x1") << 1 << QPoint(-200, 0) << int(Qt::LeftButton) << 62;
    QTest::newRow("x2 onto x3") << 1 << QPoint(200, 0) << int(Qt::LeftButton) << 165;
    QTest::newRow("x2 a little, right button") << 1 << QPoint(20, 30) << int(Qt::RightButton) << 132;
    QTest::newRow("x3 onto x2") << 2 << QPoint(-200, 0) << int(Qt::LeftButton) << 122;
    QTest::newRow("x3 to the right edge") << 2 << QPoint(200, 0) << int(Qt::LeftButton) << 235;
    QTest::newRow("y1 to the top") << 3 << QPoint(0, -200) << int(Qt::LeftButton) << 10;
    QTest::newRow("y1 onto y2") << 3 << QPoint(0, 200) << int(Qt::LeftButton) << 154;
    QTest::newRow("y1 sideways") << 3 << QPoint(60, 0) << int(Qt::LeftButton) << 82;
    QTest::newRow("y2 onto y1") << 4 << QPoint(0, -200) << int(Qt::LeftButton) << 92;
    QTest::newRow("y2 to the bottom") << 4 << QPoint(0, 200) << int(Qt::LeftButton) << 235;
  }
  void draggingALineStopsAtItsLimits() {
    QFETCH(int, line);
    QFETCH(QPoint, delta);
    QFETCH(int, button);
    QFETCH(int, position);
    TShifterWindow f;
    QVERIFY(ShowOnTheShifterTab(f));
    QCOMPARE(Lines(f), StartLines);
    // Only what the drag sends is kept, so the empty request list checked at the end proves the
    // drag itself sent nothing.
    f.shifter->ClearReceived();

    // The button column holds an int so it can be stored as test data; it is turned back into a
    // Qt::MouseButton here.
    Drag(f.Control<TGridLine>(LineNames[line]), delta, Qt::MouseButton(button));

    // Only the dragged line's entry changes; the other four must still be at their start
    // positions.
    QList<int> expected = StartLines;
    expected[line] = position;
    QCOMPARE(Lines(f), expected);
    QCOMPARE(f.ShifterRequests(), QStringList());  // only the screen changes, until Save
  }

  // An arrow key moves a line by 1, or by 10 with Shift, within the same limits as dragging. x2
  // moves right once to 113, and left twice with Shift to 112 - 20 = 92. Held left, x2 stops at
  // 62, 10 past x1 at 52, and x3 stops at the edge 235. Up does nothing to x1, since only y lines
  // move vertically. y2 up three times gives 164 - 3 = 161.
  void arrowKeysMoveAFocusedLine_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("position");
    QTest::newRow("x2 right") << 1 << int(Qt::Key_Right) << int(Qt::NoModifier) << 1 << 113;
    QTest::newRow("x2 left, Shift") << 1 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 2 << 92;
    QTest::newRow("x2 held left stops short of x1") << 1 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 20 << 62;
    QTest::newRow("x3 held right stops at the edge") << 2 << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 20 << 235;
    QTest::newRow("x1 up: not across it") << 0 << int(Qt::Key_Up) << int(Qt::NoModifier) << 1 << 52;
    QTest::newRow("y1 down, Shift") << 3 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << 1 << 92;
    QTest::newRow("y2 up") << 4 << int(Qt::Key_Up) << int(Qt::NoModifier) << 3 << 161;
    QTest::newRow("y1 held up stops at the top") << 3 << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 20 << 10;
  }
  void arrowKeysMoveAFocusedLine() {
    QFETCH(int, line);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    QFETCH(int, position);
    TShifterWindow f;
    QVERIFY(ShowOnTheShifterTab(f));
    f.shifter->ClearReceived();
    auto* grid = f.Control<TGridLine>(LineNames[line]);
    // The line must accept keyboard focus; the hasFocus check makes the test fail here, rather
    // than at the position checks, if it does not.
    grid->setFocus(Qt::TabFocusReason);
    QVERIFY(grid->hasFocus());

    for (int n = 0; n < presses; ++n) QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QList<int> expected = StartLines;
    expected[line] = position;
    QCOMPARE(Lines(f), expected);
    // The accessible description follows the moved line; for the "x2 right" row it must end with "
    // at 113".
    QVERIFY(grid->accessibleDescription().endsWith(QStringLiteral(" at %1").arg(position)));
    QCOMPARE(f.ShifterRequests(), QStringList());  // only the screen changes, until Save
  }

  // Type 0 (H-pattern) shows the five line values and all eight gear numbers. Odd gears sit on the
  // top row at y 26 and even gears on the bottom row at y 194. The column at 82 lies halfway
  // between x1 52 and x2 112, and 143 lies halfway between 112 and 175, rounded down. Type 1
  // (sequential) shows "-" for the three x values and shows only gears 1 and 2.
  void gearNumbersSitInTheirZones_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("gridLabels");  // gridX1, gridX2, gridX3, gridY1, gridY2
    QTest::addColumn<QList<QPoint>>("labels");    // gears 1..8; (-1, -1) hidden
    const QPoint hidden(-1, -1);
    QTest::newRow("H-pattern") << 0 << QStringList{"52", "112", "175", "82", "164"}
                               << QList<QPoint>{{26, 26}, {26, 194}, {82, 26}, {82, 194},
                                                {143, 26}, {143, 194}, {215, 26}, {215, 194}};
    QTest::newRow("sequential") << 1 << QStringList{"-", "-", "-", "82", "164"}
                                << QList<QPoint>{{127, 26}, {127, 194}, hidden, hidden, hidden, hidden, hidden, hidden};
  }
  void gearNumbersSitInTheirZones() {
    QFETCH(int, type);
    QFETCH(QStringList, gridLabels);
    QFETCH(QList<QPoint>, labels);
    TShifterWindow f;
    QVERIFY(ShowOnTheShifterTab(f));
    // From somewhere else, so that the layout is seen to be made.
    for (int gear = 1; gear <= 8; ++gear) f.Control<QLabel>(qPrintable(QStringLiteral("lblGear%1").arg(gear)))->move(0, 0);
    // The combo index is the row's type: 0 or 1.
    f.Control<QComboBox>("ShifterType")->setCurrentIndex(type);

    // The timer's slot is called directly, so the relayout for the new type has happened before
    // the checks below.
    f.form->ShifterPosTimer();

    // The three x lines are hidden exactly when the type is sequential; the y lines are not
    // checked here.
    for (int i = 0; i < 3; ++i) QCOMPARE(f.Control<TGridLine>(LineNames[i])->isHidden(), type == 1);
    const char* values[] = {"gridX1", "gridX2", "gridX3", "gridY1", "gridY2"};
    for (int i = 0; i < 5; ++i) QCOMPARE(f.Control<QLabel>(values[i])->text(), gridLabels[i]);
    for (int gear = 1; gear <= 8; ++gear) {
      auto* label = f.Control<QLabel>(qPrintable(QStringLiteral("lblGear%1").arg(gear)));
      const QPoint expected = labels[gear - 1];
      // A label is expected to be hidden exactly when its row entry is the (-1, -1) marker; only
      // labels that are shown have their position compared.
      QCOMPARE(label->isHidden(), expected == QPoint(-1, -1));
      if (!label->isHidden()) QCOMPARE(label->pos(), expected);
    }
  }

  void trailIsPaintedAndWipedByTheCheckBox() {
    TShifterWindow f;
    QVERIFY(ShowOnTheShifterTab(f));
    auto* grid = f.Control<TGridPanel>("ShifterGrid");
    auto* trails = f.Control<QCheckBox>("chkTrails");
    // The stick at grid (200, 130): the marker's 16 x 16 square at (200, 115), clear of lines and numbers.
    const QRect marker(200, 115, 16, 16);
    QVERIFY(f.InjectPosition({3212, 2088, 0, 4095, 0, 4095}));
    f.form->ShifterPosTimer();
    // This is the marker's square with trails off, the reference that each later grab is compared
    // against.
    const QImage clean = grid->grab().toImage().copy(marker);

    const QPoint box(8, trails->height() / 2);  // on the check box itself
    // The click goes to the point on the indicator, so it toggles the box however wide its text
    // makes it.
    QTest::mouseClick(trails, Qt::LeftButton, {}, box);
    QVERIFY(trails->isChecked());
    // A second position tick with trails on paints the trail into the grid.
    f.form->ShifterPosTimer();
    QVERIFY(f.Control<QLabel>("ShifterOnline")->isHidden());
    QVERIFY(f.Control<QLabel>("ShifterOffline")->isHidden());
    // The square now differs from the reference, so the trail left something where the marker was.
    QVERIFY(grid->grab().toImage().copy(marker) != clean);

    QTest::mouseClick(trails, Qt::LeftButton, {}, box);  // off: the trail goes
    QCOMPARE(grid->grab().toImage().copy(marker), clean);
    QTest::mouseClick(trails, Qt::LeftButton, {}, box);  // on again: nothing of the old trail
    QCOMPARE(grid->grab().toImage().copy(marker), clean);
  }

  // The stick starts at (2000, 2000), which becomes part of the calibrated range checked at the
  // end.
  void calibrationFromClickToFinish() {
    TShifterWindow f;
    QVERIFY(ShowOnTheShifterTab(f));
    auto* button = f.Control<QPushButton>("btnShifterCalibrate");
    f.shifter->SetPosition(2000, 2000);
    QWidget* boxParent = f.form.get();
    QString boxTitle, boxText;
    QStringList sentWhileOpen;
    // The handler runs while the instruction box would be open. It records the box's parent, title
    // and text and the requests sent so far, and checks that the window already counts as
    // calibrating, with "Finish" on the button.
    SetMessageBoxHandler([&](QWidget* parent, TMessageKind, const QString& title, const QString& text) {
      boxParent = parent;
      boxTitle = title;
      boxText = text;
      sentWhileOpen = f.ShifterRequests();
      QVERIFY(f.form->Calibrating());
      QCOMPARE(button->text(), QStringLiteral("Finish"));
    });
    f.shifter->ClearReceived();

    QTest::mouseClick(button, Qt::LeftButton);

    // The handler received a null parent for the instruction box.
    QCOMPARE(boxParent, nullptr);
    QCOMPARE(boxTitle, QStringLiteral("Calibration Instruction"));
    QCOMPARE(boxText, Instruction);
    // Requests start only after the box returns; 227 then expects exactly ShifterCalibrate
    // followed by LoadShifterPos.
    QCOMPARE(sentWhileOpen, QStringList());  // nothing before the box is closed
    QCOMPARE(f.ShifterRequests(), QStringList({"ShifterCalibrate", "LoadShifterPos"}));
    QVERIFY(f.shifter->IsCalibrating());
    QVERIFY(HeldControlsEnabled(f, false));
    // The debug combo is set to 1 for the calibration; Finish puts it back to 0, as checked
    // further down.
    QCOMPARE(f.Control<QComboBox>("comboDebugStat")->currentIndex(), 1);

    // Showing the tab again or Refresh read nothing while calibrating.
    f.Show("TabBase");
    f.Show("TabShifter");
    f.Control<QPushButton>("btnShifterRefresh")->click();
    // The list is the same two requests, so neither showing the tab again nor Refresh added a
    // read.
    QCOMPARE(f.ShifterRequests(), QStringList({"ShifterCalibrate", "LoadShifterPos"}));

    // The stick has covered 199 units of X: not yet. The connection monitor leaves it so.
    f.shifter->SetPosition(2199, 100);
    // Waiting for ASXmax to show 2199 ensures the position arrived before Finish is checked.
    QVERIFY(f.WaitFor([&] { return f.Control<QLabel>("ASXmax")->text() == QLatin1String("2199"); }));
    QVERIFY(!button->isEnabled());
    // The connection monitor is run directly; Finish must still be disabled afterwards.
    f.form->DevMonTimer();
    QVERIFY(!button->isEnabled());
    QVERIFY(HeldControlsEnabled(f, false));
    // 200 units of X and 1900 of Y: done.
    f.shifter->SetPosition(2200, 100);
    // X now spans 2000 to 2200, which is 200 units, and Y spans 100 to 2000, so Finish becomes
    // enabled.
    QVERIFY(f.WaitFor([&] { return button->isEnabled(); }));
    // Clearing here means the request list checked below holds only what Finish sent.
    f.shifter->ClearReceived();

    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(button->text(), QStringLiteral("Calibrate"));
    QVERIFY(!f.form->Calibrating());
    QVERIFY(HeldControlsEnabled(f, true));
    QCOMPARE(f.Control<QComboBox>("comboDebugStat")->currentIndex(), 0);
    // Finish sends ShifterDoneCalibrate, then reads the firmware version and the configuration, in
    // this order.
    QCOMPARE(f.ShifterRequests(),
             QStringList({"ShifterDoneCalibrate", "LoadShifterFWVersion", "LoadShifterConfig", "Ack-241"}));
    QVERIFY(!f.shifter->IsCalibrating());
    // The shifter's range is X 2000..2200, from the start and the last position, and Y 100..2000.
    QCOMPARE(f.shifter->Range(), (EmulatedShifter::TRange{2000, 2200, 100, 2000}));
    QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));  // the configuration came
  }

  // Unlike the other tests, ShowOnTheShifterTab is not used, so no gear mode has been reported
  // when Calibrate is clicked.
  void calibrationStartedBeforeTheModeIsKnownCanBeFinished() {
    TShifterWindow f;
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()) && f.ShowShifterTab());
    auto* button = f.Control<QPushButton>("btnShifterCalibrate");
    button->click();
    // Finish is disabled once the calibration has started and the stick has not yet moved far
    // enough.
    QVERIFY(f.WaitFor([&] { return !button->isEnabled(); }));

    // The stick's first gear report is a mode change: the shifter is read again, and the
    // acknowledgement of its configuration ends its position reports.
    f.shifter->ClearReceived();
    f.shifter->SetPosition(500, 100);
    // The read and its acknowledgement can both be over before a poll sees the mark set, so wait
    // for the request to have reached the shifter instead.
    QVERIFY(f.WaitFor([&] { return f.ShifterRequests().contains(QStringLiteral("LoadShifterConfig")); }));
    QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));
    // After the configuration arrives, X spans 500 to 3500, which is 3000 units, well past the 200
    // that enables Finish.
    f.shifter->SetPosition(3500, 3500);

    // The window still hears where the stick goes.
    QVERIFY(f.WaitFor([&] { return f.Control<QLabel>("ASXmax")->text() == QLatin1String("3500"); }));
    QVERIFY(button->isEnabled());
  }

  // Each row names the moment of unplugging: after Finish is enabled, while it is still disabled,
  // or inside the instruction box's handler.
  void unplugInTheMiddleOfACalibration_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("Finish enabled") << "Finish enabled";
    QTest::newRow("Finish held back") << "Finish held back";
    QTest::newRow("instructions open") << "instructions open";
  }
  void unplugInTheMiddleOfACalibration() {
    QFETCH(QString, when);
    TShifterWindow f;
    QVERIFY(ShowOnTheShifterTab(f));
    auto* button = f.Control<QPushButton>("btnShifterCalibrate");
    // What the user set and has not saved yet.
    f.Control<TGridLine>("x2")->setPosition(100);
    f.Control<QDoubleSpinBox>("filterFactor")->setValue(99);
    // This waits until the window has dropped its shifter and returns false if that does not
    // happen within the wait.
    const auto unplug = [&] {
      f.shifter->Unplug();
      return f.WaitFor([&] { return !f.form->CurrentShifter(); });
    };
    // In this case the unplug happens inside the message-box handler, so it occurs before the
    // click returns.
    if (when == QLatin1String("instructions open"))
      SetMessageBoxHandler([&](QWidget*, TMessageKind, const QString&, const QString&) { QVERIFY(unplug()); });

    button->click();
    if (when == QLatin1String("Finish enabled")) {
      // The two positions give X and Y each a span of 3000 units. The wait for ASXmin to read
      // "500" makes sure the second position was taken in before the unplug.
      f.shifter->SetPosition(3500, 3500);
      f.shifter->SetPosition(500, 500);
      QVERIFY(f.WaitFor([&] { return button->isEnabled() && f.Control<QLabel>("ASXmin")->text() == QLatin1String("500"); }));
    }
    if (when == QLatin1String("Finish held back")) QVERIFY(f.WaitFor([&] { return !button->isEnabled(); }));
    // The "instructions open" row has already unplugged inside the handler, so it is skipped here.
    if (when != QLatin1String("instructions open")) QVERIFY(unplug());

    QVERIFY(f.Logged(QStringLiteral("Shifter calibration canceled.")));
    // Whichever moment the unplug came at, the button returns to "Calibrate" and the debug combo
    // returns to 0.
    QCOMPARE(button->text(), QStringLiteral("Calibrate"));
    QVERIFY(!f.form->Calibrating());
    QCOMPARE(f.Control<QComboBox>("comboDebugStat")->currentIndex(), 0);
    QCOMPARE(f.Control<TGridLine>("x2")->position(), 100);
    QCOMPARE(f.Control<QDoubleSpinBox>("filterFactor")->value(), 99.0);
    // With no shifter, the connection monitor keeps Calibrate and every held control disabled.
    f.form->DevMonTimer();
    QVERIFY(!button->isEnabled());
    QVERIFY(HeldControlsEnabled(f, false));

    // Plugged in again, the shifter is read afresh and everything works.
    f.shifter->ClearReceived();
    f.shifter->Plug();
    QVERIFY(f.WaitFor([&] { return f.form->CurrentShifter() != nullptr; }));
    // After the plug, the window reads the configuration again, and the emulated shifter is not
    // calibrating.
    QVERIFY(f.WaitFor([&] { return f.ShifterRequests().contains(QLatin1String("LoadShifterConfig")); }));
    QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));
    QVERIFY(!f.shifter->IsCalibrating());
    f.form->DevMonTimer();
    QVERIFY(button->isEnabled());
    QVERIFY(HeldControlsEnabled(f, true));
    // Moving y1 and clicking Save gives exactly two requests, Shifter and Ack-241.
    f.Control<TGridLine>("y1")->setPosition(50);
    f.shifter->ClearReceived();
    QTest::mouseClick(f.Control<QPushButton>("btnShifterSave"), Qt::LeftButton);
    QCOMPARE(f.ShifterRequests(), QStringList({"Shifter", "Ack-241"}));
    // le::Get reads a little-endian uint16 at offset 7 of the configuration the emulated shifter
    // holds after Save.
    QCOMPARE(le::Get<uint16_t>(f.shifter->Config(), 7), uint16_t(802));  // pixel 50
  }
};

// QTEST_MAIN supplies main for this class; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(CalibrationGridTest)
#include "CalibrationGridTest.moc"
