// The configuration writers as the wheel base receives them: the Base tab's defaults, each
// control's conversion to the wire, the selected profile's slot, a Q factor that is no number,
// the Hardware tab's Save, and configurations read from the wheel base and written back unchanged.

#include <bit>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>

#include "RandomConfigs.h"
#include "UserActions.h"
#include "WindowFixture.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "views/fSettings.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::Payload;
using brevak::testkit::TPacketBytes;
using brevak::testkit::TWindowFixture;
using brevak::testkit::VerifyWrite;
using brevak::testkit::AnyJoystick;
using brevak::testkit::AnyMotor;
using brevak::testkit::AnyUserEffect;
using brevak::testkit::AnyWheelBase;

namespace {

// Types `text` over what a spin edit shows, as the user would, and leaves the edit.
void TypeInto(TDecimalSpinEdit* edit, const QString& text) {
  edit->setFocus();
  // Selecting everything first makes the typed text replace what the edit shows instead of being
  // added to it; an empty text is typed as one Backspace, which erases the selection and leaves
  // the field empty.
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Backspace);
  else
    QTest::keyClicks(edit, text);
  // Tab moves the focus away, so the edit is left the way a user leaves it, not merely typed into.
  QTest::keyClick(edit, Qt::Key_Tab);
}

// Sets a control the way the user would leave it (a spin edit given text: typed into it); false
// if there is no such control.
bool SetControl(TWindowFixture& f, const QString& name, const QVariant& value) {
  // With no child of that name, this is null, every qobject_cast below yields null, and the
  // function ends with false.
  QObject* control = f.form->findChild<QObject*>(name);
  if (auto* trackBar = qobject_cast<QSlider*>(control)) {
    // A slider clamps to its own range, so the read-back below returns false for a value outside
    // it.
    trackBar->setValue(value.toInt());
    return trackBar->value() == value.toInt();
  }
  if (auto* edit = qobject_cast<TDecimalSpinEdit*>(control)) {
    // Only a value held as a QString goes through the keyboard. This is how the "typed" rows below
    // give text such as " 33.8068" or "4294967295" in place of a number.
    if (value.typeId() == QMetaType::QString)
      TypeInto(edit, value.toString());
    else
      edit->setValue(value.toDouble());
    // Returns true without reading the edit back, since typed text need not be a number the edit
    // can hold.
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // On a combo box that can't be edited, setCurrentText only selects an item with exactly that
    // text, so a misspelt row leaves the selection as it was and the comparison returns false.
    combo->setCurrentText(value.toString());
    return combo->currentText() == value.toString();
  }
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    box->setChecked(value.toBool());
    return true;
  }
  if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setChecked(value.toBool());
    return true;
  }
  return false;
}

// The button whose click sends the write of that name.
const char* ButtonFor(const QString& request) {
  if (request == QLatin1String("Wheelbase") || request == QLatin1String("User effect")) return "btnApply";
  if (request == QLatin1String("Joystick") || request == QLatin1String("Motor")) return "btnHardwareApply";
  // Any other request name falls through to the Preferences dialog's OK button.
  return "btnOK";  // "GeneralConfig", from the Preferences dialog
}

// The wire value at `offset` of a payload, read as `type`; floats as their bit pattern.
qint64 WireValue(const std::vector<uint8_t>& payload, int offset, const QString& type) {
  // The offset is a byte position in the payload, read little-endian. For example, a u16 at the
  // odd offset 47 holding 0x1234 is read from the bytes 0x34, 0x12.
  const auto at = static_cast<size_t>(offset);
  if (type == QLatin1String("u8")) return le::Get<uint8_t>(payload, at);
  if (type == QLatin1String("u16")) return le::Get<uint16_t>(payload, at);
  if (type == QLatin1String("u32")) return le::Get<uint32_t>(payload, at);
  if (type == QLatin1String("i32")) return le::Get<int32_t>(payload, at);
  // Every type other than u8, u16, u32 and i32 (the rows use "f32") is read as a float and
  // returned as its bits. The 64-bit result holds both 4294967295 and -2147483648, the ends the
  // typed rows check.
  return std::bit_cast<uint32_t>(le::Get<float>(payload, at));
}
// Comparing bits makes the check exact. For example, 1.2345 must arrive as the single nearest to
// it, FloatBits(1.2345f), not just as some value close to 1.2345.
qint64 FloatBits(float value) { return std::bit_cast<uint32_t>(value); }

bool Acknowledged(TWindowFixture& f, std::initializer_list<int> ids) {
  // The request queue holds "0" for an id once it has been answered, so an empty list is always
  // acknowledged.
  for (const int id : ids)
    if (f.form->RequestQ().Value(QString::number(id)) != QLatin1String("0")) return false;
  return true;
}

}  // namespace

class WritersTest : public QObject {
  Q_OBJECT
 private slots:
  void baseTabDefaultsGoOutAsTheyStand() {
    // The wheel base's replies at connection are lost, so the controls keep the form's defaults.
    TWindowFixture f(TWindowFixture::Devices(false, true));
    // The wheel base's first four replies are dropped before it is plugged in, so the connection's
    // reads never fill the Base tab and its controls keep the form's defaults.
    f.wheel->DropNextReplies(4);
    f.wheel->Plug();
    // Waits until the connection's LoadTelemetry request has gone out. ClearReceived then removes
    // all the connection traffic, so only Apply's packets are left to check.
    QTRY_VERIFY(f.WheelRequests().contains(QStringLiteral("LoadTelemetry")));
    f.wheel->ClearReceived();

    f.Control<QPushButton>("btnApply")->click();

    QCOMPARE(f.WheelRequests(), testkit::ApplyRequests);
    const TPacketBytes wheelBase = f.LastWheelPacket(QStringLiteral("Wheelbase"));
    // Profile index 0 writes to slot 6; the other tests show index 1 going to slot 7 and index 3
    // to slot 9.
    VerifyWrite(wheelBase, QStringLiteral("Wheelbase"), 6);
    const TWheelBaseConfig c = TWheelBaseConfig::Decode(Payload(wheelBase));
    QCOMPARE(uint16_t(c.steeringAngle), uint16_t(900));
    QCOMPARE(uint16_t(c.stopForce), uint16_t(1500));
    QCOMPARE(uint16_t(c.minForce), uint16_t(0));
    QCOMPARE(uint16_t(c.overAllFilter), uint16_t(0));
    QCOMPARE(uint16_t(c.damperFilter), uint16_t(200));
    QCOMPARE(uint16_t(c.inertiaFilter), uint16_t(200));
    QCOMPARE(uint16_t(c.frictionFilter), uint16_t(200));
    QCOMPARE(uint16_t(c.totalForceGain), uint16_t(3000));
    for (const uint16_t gain : {c.constantGain, c.rampGain, c.squareGain, c.sineGain, c.triangleGain,
                                c.sawtoothUpGain, c.sawtoothDownGain, c.springGain, c.damperGain,
                                c.inertiaGain, c.frictionGain})
      QCOMPARE(gain, uint16_t(10000));
    QCOMPARE(uint16_t(c.maxForce), uint16_t(10000));
    QCOMPARE(bool(c.enableTelemetryFfb), false);
    QCOMPARE(bool(c.reverseForce), false);
    QCOMPARE(FloatBits(c.qFactor), FloatBits(0.7071f));
    QCOMPARE(FloatBits(c.peakGain), FloatBits(0.0f));
    // c was decoded from this payload, so encoding it again and getting the same bytes shows that
    // no byte of the record lies outside the decoded fields.
    QCOMPARE(Payload(wheelBase), TWindowFixture::Encoded(c));  // nothing else in the record

    const TPacketBytes userEffect = f.LastWheelPacket(QStringLiteral("User effect"));
    VerifyWrite(userEffect, QStringLiteral("User effect"), 6);
    TUserEffectConfig u;
    u.damperForce = u.frictionForce = u.inertiaForce = u.springForce = 10000;
    u.damperGain = u.frictionGain = u.inertiaGain = u.springGain = 10000;
    u.eGain = u.eSaturation = u.eCoefficent = 10000;
    u.enableDamper = u.enableInertia = u.enableFriction = u.enableSpring = true;
    // The check covers every byte of the encoded record, so any other field of u must also keep
    // its default value on the wire.
    QCOMPARE(Payload(userEffect), TWindowFixture::Encoded(u));
  }

  void controlToWire_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("wire");
    // Base tab: forces raw, gains x100, the Q factor and peak gain as the floats of their text.
    QTest::newRow("overall gain x100") << "sOverall" << QVariant(57) << "Wheelbase" << 22 << "u16" << qint64(5700);
    QTest::newRow("sawtooth down gain") << "sSawtoothDownGain" << QVariant(57) << "Wheelbase" << 36 << "u16" << qint64(5700);
    QTest::newRow("friction gain") << "sFrictionGain" << QVariant(1) << "Wheelbase" << 44 << "u16" << qint64(100);
    QTest::newRow("steering angle") << "sMaxAngle" << QVariant(540) << "Wheelbase" << 8 << "u16" << qint64(540);
    QTest::newRow("stop force raw") << "sStopForce" << QVariant(57) << "Wheelbase" << 10 << "u16" << qint64(57);
    QTest::newRow("damper filter") << "sDamperFilter" << QVariant(333) << "Wheelbase" << 16 << "u16" << qint64(333);
    // 0x1234 has two different bytes, so a byte-order mistake would read as 0x3412, and offset 47
    // tests a u16 that isn't aligned.
    QTest::newRow("max force at odd offset") << "sMaxForce" << QVariant(0x1234) << "Wheelbase" << 47 << "u16" << qint64(0x1234);
    QTest::newRow("reverse force") << "chkReverseForce" << QVariant(true) << "Wheelbase" << 49 << "u8" << qint64(1);
    // The control gets the double 1.2345, but the wire must carry the nearest single, not some
    // other rounding.
    QTest::newRow("q factor") << "edtQFactor" << QVariant(1.2345) << "Wheelbase" << 0 << "f32" << FloatBits(1.2345f);
    QTest::newRow("peak gain") << "edtPeakGain" << QVariant(-3.5) << "Wheelbase" << 4 << "f32" << FloatBits(-3.5f);
    // User effects: forces raw, gains x100, the group boxes' check boxes as flags.
    QTest::newRow("user force raw") << "userDamperForce" << QVariant(57) << "User effect" << 0 << "u16" << qint64(57);
    QTest::newRow("user gain x100") << "userSpringGain" << QVariant(57) << "User effect" << 14 << "u16" << qint64(5700);
    QTest::newRow("effect coefficient") << "userEffectCoefficient" << QVariant(4321) << "User effect" << 22 << "u16" << qint64(4321);
    QTest::newRow("inertia off") << "GroupUserInertia" << QVariant(false) << "User effect" << 25 << "u8" << qint64(0);
    // Hardware tab: integers truncated, floats the nearest single, combos through their tables.
    QTest::newRow("sample time") << "edtSampleTime" << QVariant(25.0) << "Motor" << 24 << "u32" << qint64(25);
    // 0.1 has no exact float, so this row checks that the double is rounded to the nearest single,
    // 0.1f.
    QTest::newRow("kd nearest float") << "edtKd" << QVariant(0.1) << "Motor" << 20 << "f32" << FloatBits(0.1f);
    QTest::newRow("kp") << "edtKp" << QVariant(-12.34) << "Motor" << 12 << "f32" << FloatBits(-12.34f);
    QTest::newRow("ppr") << "PPR" << QVariant(4096.0) << "Motor" << 6 << "u32" << qint64(4096);
    // Typed: the number as typed, whatever the decimals the edit shows.
    QTest::newRow("kd typed, five decimals") << "edtKd" << QVariant("0.12345") << "Motor" << 20 << "f32" << FloatBits(0.12345f);
    QTest::newRow("kp typed") << "edtKp" << QVariant(" 33.8068") << "Motor" << 12 << "f32" << FloatBits(33.8068f);
    // The u32 maximum and, on the next row, the i32 minimum are typed in full, so a pass through a
    // narrower or floating type would show.
    QTest::newRow("ppr typed") << "PPR" << QVariant("4294967295") << "Motor" << 6 << "u32" << qint64(4294967295);
    QTest::newRow("x min typed") << "xAxisMin" << QVariant("-2147483648") << "Joystick" << 0 << "i32" << qint64(-2147483648);
    QTest::newRow("q factor typed") << "edtQFactor" << QVariant("0.70711") << "Wheelbase" << 0 << "f32" << FloatBits(0.70711f);
    QTest::newRow("pwm mode None") << "pwmMode" << QVariant("None") << "Motor" << 0 << "u8" << qint64(0);
    QTest::newRow("pwm mode 0..50..100") << "pwmMode" << QVariant("PWM 0..50..100") << "Motor" << 0 << "u8" << qint64(3);
    QTest::newRow("pwm 250 Hz") << "pwmFreq" << QVariant("250 Hz") << "Motor" << 1 << "u16" << qint64(250);
    // Each combo text maps to a number on the wire: "3.36 kHz" goes out as the u16 3360, "250 Hz"
    // as 250.
    QTest::newRow("pwm 3.36 kHz") << "pwmFreq" << QVariant("3.36 kHz") << "Motor" << 1 << "u16" << qint64(3360);
    QTest::newRow("ffb 1 kHz") << "comboFFBFreq" << QVariant("1 kHz") << "Motor" << 28 << "u16" << qint64(1000);
    QTest::newRow("ffb 4 kHz") << "comboFFBFreq" << QVariant("4 kHz") << "Motor" << 28 << "u16" << qint64(4000);
    QTest::newRow("pid manual") << "PIDMode" << QVariant("Manual") << "Motor" << 10 << "u8" << qint64(1);
    QTest::newRow("direction direct") << "controllerDirection" << QVariant("Direct") << "Motor" << 11 << "u8" << qint64(0);
    QTest::newRow("absolute encoder") << "chkAbsEncoder" << QVariant(true) << "Motor" << 3 << "u8" << qint64(1);
    QTest::newRow("no z index") << "chkUseZ" << QVariant(false) << "Motor" << 4 << "u8" << qint64(0);
    QTest::newRow("x min") << "xAxisMin" << QVariant(-123456.0) << "Joystick" << 0 << "i32" << qint64(-123456);
    // The i32 maximum, 2147483647, given as a double; it must arrive exact.
    QTest::newRow("rz max") << "rzAxisMax" << QVariant(2147483647.0) << "Joystick" << 44 << "i32" << qint64(2147483647);
    // Preferences dialog.
    QTest::newRow("force multiplier") << "forceMultiplier" << QVariant(2.5) << "GeneralConfig" << 0 << "f32" << FloatBits(2.5f);
    QTest::newRow("position fix") << "chkEnableEncoderPosFix" << QVariant(true) << "GeneralConfig" << 4 << "u8" << qint64(1);
    QTest::newRow("debug mode") << "chkEnableDebug" << QVariant(true) << "GeneralConfig" << 5 << "u8" << qint64(1);
  }
  void controlToWire() {
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(QString, request);
    QFETCH(int, offset);
    QFETCH(QString, type);
    QFETCH(qint64, wire);
    // Each row builds its own window and emulated wheel base, so one row's control change can't
    // leak into the next.
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    QVERIFY(SetControl(f, control, value));
    // Cleared after the control is set, so only the packets the button sends are looked at.
    f.wheel->ClearReceived();

    f.Control<QPushButton>(ButtonFor(request))->click();

    const TPacketBytes packet = f.LastWheelPacket(request);
    // When the expected write is missing, the failure message lists the requests that did go out.
    QVERIFY2(!packet.empty(), qPrintable(f.WheelRequests().join(',')));
    QCOMPARE(WireValue(Payload(packet), offset, type), wire);
  }

  void everyWriterUsesTheSelectedProfilesSlot() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    // "Profile 3" is expected on slot 8 by every writer below, the Preferences one included.
    f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 3"));
    f.wheel->ClearReceived();

    f.Control<QPushButton>("btnApply")->click();
    f.Control<QPushButton>("btnHardwareApply")->click();
    // Sends the general configuration directly, without opening the Preferences dialog.
    f.form->FormSettings().SendGeneralConfig();

    QCOMPARE(f.WheelRequests(), QStringList({"Wheelbase", "User effect", "Joystick", "Motor", "GeneralConfig"}));
    // The QCOMPARE above returns from the test when the list differs, so there are five packets
    // here whenever the indexing runs.
    const std::vector<TPacketBytes> packets = testkit::ReceivedPackets(*f.wheel);
    VerifyWrite(packets[0], QStringLiteral("Wheelbase"), 8);
    VerifyWrite(packets[1], QStringLiteral("User effect"), 8);
    VerifyWrite(packets[2], QStringLiteral("Joystick"), 8);
    VerifyWrite(packets[3], QStringLiteral("Motor"), 8);
    VerifyWrite(packets[4], QStringLiteral("GeneralConfig"), 8);
    QCOMPARE(packets[4][4], uint8_t(0));  // the type byte the program leaves unassigned
  }

  // Text that is no number the field can take is never turned into one: the action stops with an
  // error that names the field and the text, nothing goes to the wheel base, and the text stays,
  // selected in the field, which has the focus again to be corrected.
  void typedTextThatIsNoNumberStopsTheWholeAction_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("error");
    QTest::newRow("decimal comma, Apply") << "edtQFactor" << "0,7071" << "btnApply" << "Q Factor: '0,7071' is not a valid number";
    QTest::newRow("decimal comma, profile Save") << "edtQFactor" << "0,7071" << "btnSaveProfile" << "Q Factor: '0,7071' is not a valid number";
    QTest::newRow("letters") << "edtPeakGain" << "abc" << "btnApply" << "Peak Gain: 'abc' is not a valid number";
    QTest::newRow("above the range") << "edtQFactor" << "150" << "btnApply" << "Q Factor: '150' is outside the range 0 to 100";
    QTest::newRow("empty, Hardware Save") << "edtKd" << "" << "btnHardwareSave" << "Kd: '' is not a valid number";
    QTest::newRow("beyond a float") << "edtKp" << "1e39" << "btnHardwareApply" << "Kp: '1e39' is outside the range -3.40282e+38 to 3.40282e+38";
    QTest::newRow("group separator") << "xAxisMax" << "100,000" << "btnHardwareApply" << "xAxis Max.: '100,000' is not a valid number";
    QTest::newRow("fraction of a whole number") << "edtSampleTime" << "2.9" << "btnHardwareApply" << "Sample Time (ms): '2.9' is not a whole number";
  }
  void typedTextThatIsNoNumberStopsTheWholeAction() {
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, error);
    // Made the default before the window is built, so '.' is the decimal point and ',' is not one
    // on any machine. The setting stays for the later rows in the same process.
    QLocale::setDefault(QLocale::c());
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    // Selects profile index 2, so the last check can show from the settings file that profile Save
    // stopped as well.
    f.Control<QComboBox>("cProfiles")->setCurrentIndex(2);
    auto* spinEdit = f.Control<TDecimalSpinEdit>(qPrintable(edit));
    // The edit's tab shows, as when the user presses its button; its reads answered first.
    auto* pages = f.Control<QTabWidget>("PageControl");
    // Walks up from the edit to whichever of its parents is a page of PageControl, and shows that
    // page.
    for (QWidget* w = spinEdit; w; w = w->parentWidget())
      if (pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
    f.form->show();
    // The window must be active for the focus checks below to work.
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // Showing the page starts reads; Settle waits for their replies, so none of them arrives after
    // the wheel base's packet list has been cleared.
    QVERIFY(f.Settle());
    TypeInto(spinEdit, typed);
    f.wheel->ClearReceived();
    // Cleared after the typing and the reads, so what is left is only what the click causes.
    f.messages.clear();
    auto* pressed = f.Control<QPushButton>(qPrintable(button));
    // click() moves no focus, so the focus is moved to the button first, leaving the edit as
    // pressing the button would. QTRY_VERIFY waits because the focus change may need the event
    // loop.
    pressed->setFocus();
    QTRY_VERIFY(pressed->hasFocus());

    pressed->click();

    QCOMPARE(f.WheelRequests(), QStringList());
    QCOMPARE(f.messages.size(), size_t(1));
    QCOMPARE(f.messages[0].kind, TMessageKind::Error);
    QCOMPARE(f.messages[0].text, error);
    QCOMPARE(spinEdit->text(), typed);
    QTRY_VERIFY(spinEdit->hasFocus());
    // The whole typed text must be selected, so the user's next keys replace it.
    QCOMPARE(spinEdit->findChild<QLineEdit*>()->selectedText(), typed);
    QVERIFY(!f.ReadFile(QStringLiteral("brevak.ini")).contains("ActiveProfile=2"));  // Save stopped too
  }

  void hardwareSaveWritesSavesAndRestarts() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    // Profile index 3: the Joystick and Motor writes below go to slot 9.
    f.Control<QComboBox>("cProfiles")->setCurrentIndex(3);
    f.Control<TDecimalSpinEdit>("PPR")->setValue(2048);
    f.wheel->ClearReceived();

    f.Control<QPushButton>("btnHardwareSave")->click();

    QCOMPARE(f.WheelRequests(), testkit::HardwareSaveRequests);
    const std::vector<TPacketBytes> packets = testkit::ReceivedPackets(*f.wheel);
    VerifyWrite(packets[0], QStringLiteral("Joystick"), 9);
    VerifyWrite(packets[1], QStringLiteral("Motor"), 9);
    // The Save packet: 20, then length 9, then slot 11 and op 3. RequestName reads it as
    // "Save-11", not as a save of the profile's slot 9.
    QCOMPARE(packets[2], TPacketBytes({20, 9, 11, 3, 0, 254, 255, 0, 0}));
    const TPacketBytes& restart = packets[3];
    QCOMPARE(restart.size(), size_t(9));
    // Only the first four bytes (20, length 9, slot 9, op 255 for Restart) and the empty payload
    // length in byte 7 and byte 8 are checked; bytes 4 to 6 are left free.
    QCOMPARE(TPacketBytes(restart.begin(), restart.begin() + 4), TPacketBytes({20, 9, 9, 255}));
    QCOMPARE(restart[7], uint8_t(0));
    QCOMPARE(restart[8], uint8_t(0));
    // What the wheel base keeps across its restart is what was just written.
    QCOMPARE(f.wheel->Object(ObjectType::MotorConfig, 6, EmulatedWheelBase::TCopy::Saved), Payload(packets[1]));
    QCOMPARE(uint32_t(TMotorConfig::Decode(Payload(packets[1])).PPR), 2048u);
  }

  void whatTheWheelBaseReportsGoesBackUnchanged_data() {
    QTest::addColumn<quint32>("seed");
    // Fixed seeds, so a failing row draws the same configurations each time it runs.
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u}) QTest::addRow("seed %u", seed) << seed;
  }
  void whatTheWheelBaseReportsGoesBackUnchanged() {
    QFETCH(quint32, seed);
    // One generator per row: each round draws from it in a fixed order, so a round's values depend
    // on the rounds before it.
    QRandomGenerator random(seed);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    // The three rounds share one window, so each round's read must replace everything the round
    // before it left in the controls.
    for (int round = 0; round < 3; ++round) {
      // Hardware tab: shown, it reads the joystick and motor settings.
      const TJoystickConfig joystick = AnyJoystick(random);
      const TMotorConfig motor = AnyMotor(random);
      f.wheel->SetObject(ObjectType::JoystickConfig, TWindowFixture::Encoded(joystick));
      f.wheel->SetObject(ObjectType::MotorConfig, TWindowFixture::Encoded(motor));
      f.Show("TabHardware");
      // 225 and 226 are the joystick and motor reads (LoadJoy and LoadMotor in the request names).
      QTRY_VERIFY(Acknowledged(f, {225, 226}));
      f.wheel->ClearReceived();
      f.Control<QPushButton>("btnHardwareApply")->click();
      QCOMPARE(f.WheelRequests(), QStringList({"Joystick", "Motor"}));
      QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Joystick"))), TWindowFixture::Encoded(joystick));
      QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Motor"))), TWindowFixture::Encoded(motor));

      // Base tab: shown, it reads the profile's objects; the filters stay below half the FFB
      // frequency the connection monitor takes from the Hardware tab.
      const int filterMax = motor.ffbFreq / 2;
      const TWheelBaseConfig wheelBase = AnyWheelBase(random, filterMax);
      const TUserEffectConfig userEffect = AnyUserEffect(random);
      f.wheel->SetObject(ObjectType::WheelBaseConfig, TWindowFixture::Encoded(wheelBase), 6);
      f.wheel->SetObject(ObjectType::UserEffectConfig, TWindowFixture::Encoded(userEffect), 6);
      f.Show("TabBase");
      // Runs the connection monitor's tick now, so the filter sliders take their new maximum from
      // the motor's FFB frequency at once instead of on the timer.
      f.form->DevMonTimer();
      QCOMPARE(f.Control<QSlider>("sDamperFilter")->maximum(), filterMax);
      // 227 to 229 are the wheel base, user effect and telemetry reads that the Base tab starts.
      QTRY_VERIFY(Acknowledged(f, {227, 228, 229}));
      f.wheel->ClearReceived();
      f.Control<QPushButton>("btnApply")->click();
      QCOMPARE(f.WheelRequests(), testkit::ApplyRequests);
      // Byte-for-byte equality: each random record the window read must go back exactly as it
      // came, including fields that no control shows.
      QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase"))), TWindowFixture::Encoded(wheelBase));
      QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("User effect"))), TWindowFixture::Encoded(userEffect));
    }
  }
};

QTEST_MAIN(WritersTest)
#include "WritersTest.moc"
