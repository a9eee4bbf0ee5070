// One-shot commands (calibrate, centre, factory reset) and the Base tab's steering-angle and
// user-effect controls, driven with the mouse and the keyboard on the shown window.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

#include "WindowFixture.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::Payload;
using brevak::testkit::TPacketBytes;
using brevak::testkit::TWindowFixture;

namespace {

// The window on the screen with its first connection settled, for mouse and keyboard input.
bool ShowSettled(TWindowFixture& f) {
  f.form->show();
  // SettleFirstConnection runs only once the window is exposed, so every test starts from a shown,
  // connected window.
  return QTest::qWaitForWindowExposed(f.form.get()) && f.SettleFirstConnection();
}

// A command packet: 20, 9, slot, operation; bytes 4..6 are the sender's own; 7 and 8 zero.
void VerifyCommand(const TPacketBytes& p, uint8_t slot, uint8_t operation) {
  // Only the length, the first four bytes and the two trailing zeros are checked.
  QCOMPARE(p.size(), size_t(9));
  QCOMPARE(TPacketBytes(p.begin(), p.begin() + 4), TPacketBytes({20, 9, slot, operation}));
  QCOMPARE(p[7], uint8_t(0));
  QCOMPARE(p[8], uint8_t(0));
}

}  // namespace

// Each test builds its own TWindowFixture on emulated devices, so nothing carries over between
// tests.
class CommandsTest : public QObject {
  Q_OBJECT
 private slots:
  // The operation byte each button is expected to put at offset 3 of the command packet: 6 for
  // calibrate and 5 for centre.
  void wheelCommandsGoToTheSelectedProfile_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("operation");
    QTest::newRow("calibrate") << "btnCalibrate" << 6;
    QTest::newRow("centre") << "btnCenterize" << 5;
  }
  void wheelCommandsGoToTheSelectedProfile() {
    QFETCH(QString, button);
    QFETCH(int, operation);
    TWindowFixture f;
    QVERIFY(ShowSettled(f));
    // With Profile 2 selected, the command's slot byte is expected to be 7.
    f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 2"));
    // The wheel is moved off 0 first, so that centring is seen to reset it to 0.
    f.wheel->SetWheelPosition(5000);
    f.wheel->ClearReceived();

    QTest::mouseClick(f.form->findChild<QPushButton*>(button), Qt::LeftButton);

    const std::vector<TPacketBytes> packets = testkit::ReceivedPackets(*f.wheel);
    // The click must produce exactly one packet, the command itself, with nothing read or written
    // before or after it.
    QCOMPARE(packets.size(), size_t(1));
    VerifyCommand(packets[0], 7, uint8_t(operation));
    if (operation == 6) QVERIFY(f.wheel->IsCalibrated());
    if (operation == 5) QCOMPARE(f.wheel->WheelPosition(), 0);
  }

  void commandWithoutAWheelBaseSaysSo() {
    // Without devices the window is not shown; click() still runs the handler, and the status
    // panel's last line reports the failure.
    TWindowFixture f(TWindowFixture::NoDevices());
    f.Control<QPushButton>("btnCalibrate")->click();
    QVERIFY(f.Panel(0).endsWith(QLatin1String("] Failed to send data to device")));
  }

  void factoryResetGoesToTheShifterAndSaysWhetherItWasDone_data() {
    QTest::addColumn<bool>("shifterPresent");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<bool>("confirmed");  // the answer to "Reset the shifter?"
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("shifter") << true << false << true << "[FactoryReset]Data successfully sent (9) bytes"
                             << int(TMessageKind::Information) << "Device has been reset. Please re-plug.";
    QTest::newRow("no shifter") << false << false << true << "Failed to send data to device" << int(TMessageKind::Warning)
                                << "The shifter could not be reached: it has not been reset.";
    QTest::newRow("write fails") << true << true << true << "Failed to send data to device" << int(TMessageKind::Warning)
                                 << "The shifter could not be reached: it has not been reset.";
    // With "not confirmed", the status, kind and message are unused, because the test returns
    // before comparing them.
    QTest::newRow("not confirmed") << true << false << false << "" << 0 << "";
  }
  void factoryResetGoesToTheShifterAndSaysWhetherItWasDone() {
    QFETCH(bool, shifterPresent);
    QFETCH(bool, writeFails);
    QFETCH(bool, confirmed);
    QFETCH(QString, status);
    QFETCH(int, kind);
    QFETCH(QString, message);
    TWindowFixture f(TWindowFixture::Devices(true, shifterPresent));
    QVERIFY(f.SettleFirstConnection());
    f.wheel->ClearReceived();
    f.shifter->ClearReceived();
    f.messages.clear();
    f.shifter->SetFailWrites(writeFails);
    QStringList asked;
    // The handler records each question asked and answers with the row's `confirmed`.
    SetQuestionHandler([&](QWidget*, const QString&, const QString& text) {
      asked << text;
      return confirmed;
    });

    // The handler itself: without a shifter the connection monitor soon disables the button.
    const QString before = f.Panel(0);
    f.form->btnFactoryResetClick();
    // The handler is cleared at once, because its lambda holds references to locals of this test.
    SetQuestionHandler({});

    // Asked first, No the default: the reset wipes the calibration and can't be undone.
    QCOMPARE(asked.size(), qsizetype(1));
    QVERIFY(asked[0].contains(QStringLiteral("calibration")));
    // A packet reaches the shifter only when the user confirmed, a shifter is present and its
    // write does not fail.
    const bool reached = confirmed && shifterPresent && !writeFails;
    QCOMPARE(testkit::ReceivedPackets(*f.shifter).size(), size_t(reached ? 1 : 0));
    // A refused question leaves the status panel as it was and shows no message box.
    if (!confirmed) {
      QCOMPARE(f.Panel(0), before);
      QVERIFY(f.messages.empty());
      return;
    }
    QVERIFY2(f.Panel(0).endsWith("] " + status), qPrintable(f.Panel(0)));
    QCOMPARE(f.messages.size(), size_t(1));
    QCOMPARE(int(f.messages[0].kind), kind);
    QCOMPARE(f.messages[0].text, message);
    // The reset is meant for the shifter alone; the wheel base gets nothing.
    QCOMPARE(f.WheelRequests(), QStringList());
    const std::vector<TPacketBytes> packets = testkit::ReceivedPackets(*f.shifter);
    if (reached) {
      // The reset packet has operation byte 4 after the same 20, 9 header that VerifyCommand
      // checks.
      QCOMPARE(packets[0][3], uint8_t(4));
      QCOMPARE(TPacketBytes(packets[0].begin(), packets[0].begin() + 2), TPacketBytes({20, 9}));
    }
  }

  // Each click moves the angle by 90, clamped to the range 180..1080. For example, 1035 + 90 =
  // 1125 gives 1080, 200 - 90 = 110 gives 180, and at an end the value stays where it is.
  void stepsStopAtTheEndsOfTheRange_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("+ at 1080") << "btnIncWheel" << 1080 << 1080;
    QTest::newRow("+ at 1035") << "btnIncWheel" << 1035 << 1080;
    QTest::newRow("+ at 900") << "btnIncWheel" << 900 << 990;
    QTest::newRow("- at 180") << "btnDecWheel" << 180 << 180;
    QTest::newRow("- at 200") << "btnDecWheel" << 200 << 180;
    QTest::newRow("- at 900") << "btnDecWheel" << 900 << 810;
  }
  void stepsStopAtTheEndsOfTheRange() {
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, to);
    TWindowFixture f;
    QVERIFY(ShowSettled(f));
    f.Control<QSlider>("sMaxAngle")->setValue(from);

    QTest::mouseClick(f.form->findChild<QPushButton*>(button), Qt::LeftButton);

    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), to);
    // The number box follows the slider's new value.
    QCOMPARE(f.Control<QDoubleSpinBox>("AngleInput")->value(), double(to));
  }

  void numberBoxAndTrackBarFollowEachOther() {
    TWindowFixture f;
    QVERIFY(ShowSettled(f));
    auto* angle = f.Control<QSlider>("sMaxAngle");
    auto* input = f.Control<QDoubleSpinBox>("AngleInput");

    input->setFocus();
    // Ctrl+A selects the box's text, so typing 720 replaces the old value; the slider follows
    // without Enter being pressed.
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input, QStringLiteral("720"));
    QCOMPARE(angle->value(), 720);

    angle->setFocus();
    QTest::keyClick(angle, Qt::Key_PageDown);  // one page: 90
    QCOMPARE(angle->value(), 630);
    QCOMPARE(input->value(), 630.0);
    // Setting the slider in code updates the number box too.
    angle->setValue(450);
    QCOMPARE(input->value(), 450.0);

    // What the user typed goes out with the next Apply.
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnApply")->click();
    // The Wheelbase packet sent by Apply is decoded, and its steeringAngle must be the 450 last
    // set.
    const TWheelBaseConfig written = TWheelBaseConfig::Decode(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase"))));
    QCOMPARE(uint16_t(written.steeringAngle), uint16_t(450));
  }

  // Each row gives the repeat timer's object name, the start value and every value the slider must
  // report. For example, 900 falls by 90 each step to 180 in eight steps, and 720 rises to 1080 in
  // four.
  void holdingAButtonRepeatsTheStepUntilTheEnd_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("timer");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("- from 900") << "btnDecWheel" << "DecAngle" << 900 << QList<int>{810, 720, 630, 540, 450, 360, 270, 180};
    QTest::newRow("+ from 720") << "btnIncWheel" << "IncAngle" << 720 << QList<int>{810, 900, 990, 1080};
  }
  void holdingAButtonRepeatsTheStepUntilTheEnd() {
    QFETCH(QString, button);
    QFETCH(QString, timer);
    QFETCH(int, from);
    QFETCH(QList<int>, steps);
    TWindowFixture f;
    QVERIFY(ShowSettled(f));
    auto* angle = f.Control<QSlider>("sMaxAngle");
    angle->setValue(from);
    auto* pushButton = f.form->findChild<QPushButton*>(button);
    auto* repeat = f.form->findChild<QTimer*>(timer);
    // The spies count each slider change and each timer tick separately, so ticks past the end of
    // the range can happen without adding values.
    QSignalSpy moves(angle, &QSlider::valueChanged);
    QSignalSpy ticks(repeat, &QTimer::timeout);

    QTest::mousePress(pushButton, Qt::LeftButton);
    QVERIFY(repeat->isActive());
    // A second of holding: ten ticks, the last ones past the end of the range.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 10, 10000);
    QTest::mouseRelease(pushButton, Qt::LeftButton);  // also a click: one more step, absorbed at the end

    QVERIFY(!repeat->isActive());
    QList<int> moved;
    // The first argument of each valueChanged signal is the new value. Steps clamped at the end do
    // not change the value, so they add nothing to the list.
    for (const QList<QVariant>& move : moves) moved << move.at(0).toInt();
    QCOMPARE(moved, steps);
    QCOMPARE(f.Control<QDoubleSpinBox>("AngleInput")->value(), double(steps.last()));
  }

  void anyMouseButtonHoldsTheRepeat() {
    TWindowFixture f;
    QVERIFY(ShowSettled(f));
    auto* plus = f.Control<QPushButton>("btnIncWheel");
    auto* repeat = f.form->findChild<QTimer*>(QStringLiteral("IncAngle"));
    // Pressing the right button starts the repeat too, and releasing it stops the repeat.
    QTest::mousePress(plus, Qt::RightButton);
    QVERIFY(repeat->isActive());
    QTest::mouseRelease(plus, Qt::RightButton);
    QVERIFY(!repeat->isActive());
  }

  // A button hidden while held never sees its release (the window closed to the tray, say): the
  // repeat ends with it instead of stepping the angle on out of sight.
  void hidingTheWindowEndsTheRepeat() {
    TWindowFixture f;
    QVERIFY(ShowSettled(f));
    auto* minus = f.Control<QPushButton>("btnDecWheel");
    auto* repeat = f.form->findChild<QTimer*>(QStringLiteral("DecAngle"));
    QTest::mousePress(minus, Qt::LeftButton);
    QVERIFY(repeat->isActive());
    // Hiding the window stops the timer even though the button never got its release.
    f.form->hide();
    QVERIFY(!repeat->isActive());
  }

  // Each user-effect group has a force field at forceOffset and a gain field two bytes after it,
  // in a 28-byte payload, plus one flag byte at 24..27. The flags run damper 24, inertia 25,
  // friction 26, spring 27, which is not the order of the force fields.
  void clearedUserEffectGroupKeepsItsPositionsAndSendsItsFlagOff_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("force");
    QTest::addColumn<QString>("gain");
    QTest::addColumn<int>("forceOffset");
    QTest::addColumn<int>("flagOffset");
    QTest::newRow("damper") << "GroupUserDamper" << "userDamperForce" << "userDamperGain" << 0 << 24;
    QTest::newRow("friction") << "GroupUserFriction" << "userFrictionForce" << "userFrictionGain" << 4 << 26;
    QTest::newRow("inertia") << "GroupUserInertia" << "userInertiaForce" << "userInertiaGain" << 8 << 25;
    QTest::newRow("spring") << "GroupUserSpring" << "userSpringForce" << "userSpringGain" << 12 << 27;
  }
  void clearedUserEffectGroupKeepsItsPositionsAndSendsItsFlagOff() {
    QFETCH(QString, group);
    QFETCH(QString, force);
    QFETCH(QString, gain);
    QFETCH(int, forceOffset);
    QFETCH(int, flagOffset);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    // The emulated wheel base reports its user effects switched off; all on, then one cleared.
    for (const char* name : {"GroupUserDamper", "GroupUserFriction", "GroupUserInertia", "GroupUserSpring"})
      f.Control<QGroupBox>(name)->setChecked(true);
    auto* box = f.form->findChild<QGroupBox*>(group);
    auto* forceBar = f.form->findChild<QSlider*>(force);
    auto* gainBar = f.form->findChild<QSlider*>(gain);
    // A gain of 56 on the slider is sent as 5600, as the check at 806 shows.
    forceBar->setValue(1234);
    gainBar->setValue(56);

    // Unchecking the group disables both of its sliders but keeps their values, which are still
    // sent below.
    box->setChecked(false);
    QVERIFY(!forceBar->isEnabled());
    QVERIFY(!gainBar->isEnabled());
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnApply")->click();

    const TPacketBytes packet = f.LastWheelPacket(QStringLiteral("User effect"));
    const std::vector<uint8_t> payload = Payload(packet);
    QCOMPARE(payload.size(), size_t(28));
    QCOMPARE(le::Get<uint16_t>(payload, size_t(forceOffset)), uint16_t(1234));
    QCOMPARE(le::Get<uint16_t>(payload, size_t(forceOffset + 2)), uint16_t(5600));
    // Only the cleared group's flag byte is 0; the other three groups, checked above, send 1.
    for (int flag = 24; flag < 28; ++flag) QCOMPARE(payload[size_t(flag)], uint8_t(flag == flagOffset ? 0 : 1));

    // Checking the group again enables both sliders.
    box->setChecked(true);
    QVERIFY(forceBar->isEnabled());
    QVERIFY(gainBar->isEnabled());
  }
};

// QTEST_MAIN supplies main, and the .moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
