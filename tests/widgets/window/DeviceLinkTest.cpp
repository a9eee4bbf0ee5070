// The device link of the main window against the emulated devices: connecting, the bytes of the
// requests and their tracking, routing by tab, unplugging and plugging again, the connection
// monitor, devices that can't be written, and an error inside the reply handling.

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "WindowFixture.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

using testkit::TBytes;
using testkit::CommandInterface;
using testkit::DataInterface;

// The three reads a first connection sends, in this order. The sixth byte is the id that RequestQ
// tracks under its decimal text: 224, 225 and 226.
const TBytes FirmwareRequest = TWindowFixture::Report({20, 9, 11, 0, 0, 224, 255, 0, 0});
const TBytes LoadJoyRequest = TWindowFixture::Report({20, 9, 11, 0, 1, 225, 1, 0, 0});
const TBytes LoadMotorRequest = TWindowFixture::Report({20, 9, 11, 0, 2, 226, 2, 0, 0});
// An acknowledgement of request id on profile slot `slot`. For example, AckOf(224) is {20, 9, 6,
// 0x90, 0x90, 224, 0x90, 0, 0}, the form the Ack row of requests_data has with slot 8.
TBytes AckOf(uint8_t id, uint8_t slot = 6) { return TWindowFixture::Report({20, 9, slot, 0x90, 0x90, id, 0x90, 0, 0}); }

// A reply as the wheel base's command interface sends it.
TBytes CommandReply(uint8_t type, uint8_t id, const TBytes& payload) {
  // Three header bytes come first, then the payload. For FirmwareVersion with id 255 and payload
  // {1, 2, 3, 4}, the report is seven bytes: ReplyReportId, the type, 255, 1, 2, 3, 4.
  TBytes report(3 + payload.size());
  report[0] = ReplyReportId;
  report[1] = type;
  report[2] = id;
  std::copy(payload.begin(), payload.end(), report.begin() + 3);
  return report;
}

// Counts exact matches. The tests use it to show that a request went out only once, however often
// the plug-in was enumerated.
qsizetype Count(const std::vector<TBytes>& reports, const TBytes& report) {
  return std::count(reports.begin(), reports.end(), report);
}

// Reads a Qt property from the window's child with that object name. A missing child gives an
// invalid QVariant, so a misspelt control fails the comparison instead of crashing.
QVariant Property(TWindowFixture& f, const QString& control, const char* property) {
  QObject* object = f.form->findChild<QObject*>(control);
  return object ? object->property(property) : QVariant();
}

// One expected value: the control's object name, the property to read and what it should hold.
struct TShown {
  const char* control;
  const char* property;
  QVariant value;
};

// What the Hardware tab shows for a joystick and a motor configuration.
std::vector<TShown> HardwareTab(const TJoystickConfig& j, const TMotorConfig& m) {
  // Spin edits are compared through their double "value". Combo boxes are compared by index, with
  // the frequencies mapped through PwmFreqToIndex and FfbFreqToIndex. Check boxes are compared
  // through "checked".
  return {
      {"xAxisMin", "value", double(j.xAxisMin)},   {"xAxisMax", "value", double(j.xAxisMax)},
      {"yAxisMin", "value", double(j.yAxisMin)},   {"yAxisMax", "value", double(j.yAxisMax)},
      {"zAxisMin", "value", double(j.zAxisMin)},   {"zAxisMax", "value", double(j.zAxisMax)},
      {"rxAxisMin", "value", double(j.rxAxisMin)}, {"rxAxisMax", "value", double(j.rxAxisMax)},
      {"ryAxisMin", "value", double(j.ryAxisMin)}, {"ryAxisMax", "value", double(j.ryAxisMax)},
      {"rzAxisMin", "value", double(j.rzAxisMin)}, {"rzAxisMax", "value", double(j.rzAxisMax)},
      {"pwmMode", "currentIndex", int(m.pwmMode)}, {"pwmFreq", "currentIndex", PwmFreqToIndex(m.pwmFreq)},
      {"chkAbsEncoder", "checked", m.absEncoder},  {"chkUseZ", "checked", m.zIndex},
      {"chkReverseEncoder", "checked", m.reverseEncoder},
      {"PPR", "value", double(m.PPR)},
      {"PIDMode", "currentIndex", int(m.pidMode)}, {"controllerDirection", "currentIndex", int(m.ctrlDirection)},
      {"edtKp", "value", double(m.Kp)},            {"edtKi", "value", double(m.Ki)},
      {"edtKd", "value", double(m.Kd)},            {"edtSampleTime", "value", double(m.sampleTime)},
      {"comboFFBFreq", "currentIndex", FfbFreqToIndex(m.ffbFreq)},
  };
}

// The controls the connection monitor enables only while a shifter is connected, as
// connectionMonitorFollowsTheShifter checks.
const QStringList ShifterControls = {"btnShifterCalibrate", "btnShifterSave", "comboDebugStat",
                                     "btnFactoryReset",     "comboInversionMode", "ShifterType"};
// True only when every listed control's enabled state equals `enabled`. findChild is dereferenced,
// so each name must exist in the window.
bool ShifterControlsEnabled(TWindowFixture& f, bool enabled) {
  for (const QString& name : ShifterControls)
    if (f.form->findChild<QWidget*>(name)->isEnabled() != enabled) return false;
  return true;
}

}  // namespace

// Each slot builds its own fixture. Built without options and settled, the fixture has the wheel
// base on Panel(3) and the shifter on Panel(5), both connected, which most slots rely on.
class DeviceLinkTest : public QObject {
  Q_OBJECT
 private slots:
  // Number text formatted or parsed through the default QLocale then reads the same on every
  // machine.
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void plugInConnectsAndReadsTheFirmware() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.wheel->Plug();
    QVERIFY(f.Settle());

    // The emulated wheel base's received reports, oldest first.
    const std::vector<TBytes> sent = TWindowFixture::Sent(*f.wheel);
    QCOMPARE(sent.front(), FirmwareRequest);
    // The plug-in is listed several times; the first listing, which takes the interface into use,
    // says so once and asks the wheel base.
    QCOMPARE(f.LogMessages().count(QStringLiteral("Wheel found and connected.")), 1);
    // Several enumerations of one plug-in still send the firmware read only once.
    QCOMPARE(Count(sent, FirmwareRequest), 1);
    QVERIFY(f.Logged(QStringLiteral("[Firmware]Data successfully sent (9) bytes")));
    // Panel(9) shows the firmware version that the emulated wheel base answers with.
    QCOMPARE(f.Panel(9), QStringLiteral("1.0.12.0"));
    QCOMPARE(f.LogMessages().count(QStringLiteral("FW Version: 1.0.12.0")), 1);
    // The reply is acknowledged once, on the default slot 6, and its RequestQ mark drops from "1"
    // (pending) to "0".
    QCOMPARE(Count(sent, AckOf(224)), 1);
    QCOMPARE(f.form->RequestQ().Value(QStringLiteral("224")), QStringLiteral("0"));
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));
    QVERIFY(f.form->CurrentWheelBase());
    // The data interface is taken into use alongside the command interface.
    QVERIFY(f.form->DataDevice());
  }

  // The profile load that the first connection starts is answered while the later enumerations of
  // the same plug-in run: its replies must not be lost on the way.
  void firstConnectionLoadsTheStoredProfile() {
    // A config decoded from Size zero bytes, with two fields set to values that can be told apart
    // in the sliders.
    TWheelBaseConfig profile = TWheelBaseConfig::Decode(TBytes(TWheelBaseConfig::Size));
    profile.steeringAngle = 720;
    profile.stopForce = 1234;
    // ActiveProfile=2 selects combo index 2. As the expected requests below show, that profile is
    // read from slot 8, so the object is stored there.
    TWindowFixture f(TWindowFixture::NoDevices("[Profiles]\r\nActiveProfile=2\r\n"));
    f.wheel->SetObject(ObjectType::WheelBaseConfig, TWindowFixture::Encoded(profile), 8);
    f.wheel->Plug();
    QVERIFY(f.Settle());
    // The first connection reads the hardware settings, then loads "Profile 3".
    const std::vector<TBytes> sent = TWindowFixture::Sent(*f.wheel);
    // Only the first seven reports are pinned down. What follows, such as acknowledgements, may
    // vary.
    QVERIFY(sent.size() > 7);
    // The firmware, joystick and motor reads come first. Then a load of slot 8 with id 254
    // follows, and three reads with ids 227, 228 and 229.
    QCOMPARE(std::vector<TBytes>(sent.begin(), sent.begin() + 7),
             (std::vector<TBytes>{FirmwareRequest, LoadJoyRequest, LoadMotorRequest,
                                  TWindowFixture::Report({20, 9, 8, 2, 0, 254, 255, 0, 0}),
                                  TWindowFixture::Report({20, 9, 8, 0, 3, 227, 0, 0, 0}),
                                  TWindowFixture::Report({20, 9, 8, 0, 5, 228, 3, 0, 0}),
                                  TWindowFixture::Report({20, 9, 8, 0, 4, 229, 4, 0, 0})}));
    // Replies arrive asynchronously, so the test waits until the profile load reports it is done
    // before looking at the sliders.
    QTRY_COMPARE(f.form->ProfileLoading().Value(QStringLiteral("Loading")), QStringLiteral("0"));
    QCOMPARE(f.Control<QComboBox>("cProfiles")->currentIndex(), 2);
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 720);
    QCOMPARE(f.Control<QSlider>("sStopForce")->value(), 1234);
    const std::vector<uint8_t> acks = f.wheel->AcknowledgedIds();
    // A reply lost between enumerations would leave a count at 0, and one handled twice would make
    // it 2.
    for (const uint8_t id : {227, 228, 229}) QCOMPARE(std::count(acks.begin(), acks.end(), id), 1);
  }

  void requests_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("tracked");
    // Turns a brace list of bytes into a QByteArray so it can be passed as a column.
    const auto packet = [](std::initializer_list<uint8_t> bytes) {
      return QByteArray(reinterpret_cast<const char*>(std::data(bytes)), qsizetype(bytes.size()));
    };
    QTest::newRow("Firmware") << "Firmware" << packet({20, 9, 11, 0, 0, 224, 255, 0, 0})
                              << "[Firmware]Data successfully sent (9) bytes" << "224" << "1";
    QTest::newRow("LoadJoy") << "LoadJoy" << packet({20, 9, 11, 0, 1, 225, 1, 0, 0})
                             << "[LoadJoy]Data successfully sent (9) bytes" << "225" << "1";
    QTest::newRow("LoadMotor") << "LoadMotor" << packet({20, 9, 11, 0, 2, 226, 2, 0, 0})
                               << "[LoadMotor]Data successfully sent (9) bytes" << "226" << "1";
    // Load and Save share id 254. Their third byte follows the slot argument, 8 and 11 here.
    QTest::newRow("Load-8") << "Load-8" << packet({20, 9, 8, 2, 0, 254, 255, 0, 0})
                            << "[Load-8]Data successfully sent (9) bytes" << "254" << "1";
    QTest::newRow("Save-11") << "Save-11" << packet({20, 9, 11, 3, 0, 254, 255, 0, 0})
                             << "[Save-11]Data successfully sent (9) bytes" << "254" << "1";
    // The acknowledgement carries the selected profile's slot ("Profile 3" here).
    QTest::newRow("Ack") << "Ack" << packet({20, 9, 8, 0x90, 0x90, 224, 0x90, 0, 0})
                         << "[Ack]Data successfully sent (9) bytes" << "224" << "0";
  }
  // Each row calls one request method with replies dropped. The row then checks the status text,
  // the RequestQ mark and the exact bytes that reached the wheel base.
  void requests() {
    QFETCH(QString, request);
    QFETCH(QByteArray, packet);
    QFETCH(QString, status);
    QFETCH(QString, id);
    QFETCH(QString, tracked);
    TWindowFixture f;
    QVERIFY(f.Settle());
    // With combo index 2 selected, the Ack row goes out on slot 8.
    f.Control<QComboBox>("cProfiles")->setCurrentIndex(2);
    // Clearing first lets Sent show only the single report this row sends.
    f.wheel->ClearReceived();
    f.wheel->DropNextReplies();  // unanswered, the marks stay as sent
    THidDevice* wheel = f.form->CurrentWheelBase();
    if (request == QLatin1String("Firmware")) f.form->RequestFirmware();
    if (request == QLatin1String("LoadJoy")) f.form->RequestJoystickConfig();
    if (request == QLatin1String("LoadMotor")) f.form->RequestMotorConfig();
    if (request == QLatin1String("Load-8")) f.form->Load(wheel, 8);
    if (request == QLatin1String("Save-11")) f.form->Save(wheel, 11);
    if (request == QLatin1String("Ack")) f.form->SendAck(wheel, 224);

    QCOMPARE(f.Status(), status);
    QCOMPARE(f.form->RequestQ().Value(id), tracked);
    // The sent report is 64 bytes: the packet followed by zeros.
    TBytes report(64, 0);
    std::copy(packet.begin(), packet.end(), report.begin());
    QCOMPARE(TWindowFixture::Sent(*f.wheel), std::vector<TBytes>{report});
    // Letting the device run shows the mark does not change while no reply comes back.
    QVERIFY(f.Sync(*f.wheel, CommandInterface));
    QCOMPARE(f.form->RequestQ().Value(id), tracked);
    // Only the Ack row reaches the device's acknowledgement list. The load and save requests are
    // never acknowledged because their replies were dropped.
    QVERIFY(f.wheel->AcknowledgedIds().size() == (request == QLatin1String("Ack") ? 1u : 0u));
  }

  // Shown, the Hardware tab asks for the joystick and motor settings, every time, and shows them.
  void hardwareTabShowsTheWheelBaseSettings() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // The first joystick covers the full int32 range. The minimum is written as -2147483647 - 1
    // because 2147483648 alone does not fit an int literal.
    const TJoystickConfig joysticks[] = {
        {-12345, 23456, -3, 4, 5, 600000, -7, 8, 9, 10, -2147483647 - 1, 2147483647},
        {-1, 1, -100, 100, 0, 65536, -65536, 0, 1, 2, 3, 4},
    };
    TMotorConfig motors[2] = {};
    motors[0] = {3, 4200, true, false, true, 4096, 1, 0, 1.5f, 0.25f, 2.75f, 7, 4000};
    motors[1] = {2, 250, false, true, false, 100000, 0, 1, -4.5f, 12.5f, 0.5f, 20, 1000};
    // The second round uses different values. Its checks pass only if showing the tab reads the
    // device again instead of keeping the first round's values.
    for (int round = 0; round < 2; ++round) {
      f.wheel->SetObject(ObjectType::JoystickConfig, TWindowFixture::Encoded(joysticks[round]));
      f.wheel->SetObject(ObjectType::MotorConfig, TWindowFixture::Encoded(motors[round]));
      // Switching away first makes the next Show a real change of tab, which is what sends the two
      // loads.
      f.Show("TabDebug");
      f.wheel->ClearReceived();
      f.Show("TabHardware");
      // Showing the tab sends exactly the joystick read and then the motor read.
      QCOMPARE(TWindowFixture::Sent(*f.wheel), (std::vector<TBytes>{LoadJoyRequest, LoadMotorRequest}));
      QVERIFY(f.Sync(*f.wheel, CommandInterface));
      // Both replies are acknowledged, in request order.
      QCOMPARE(f.wheel->AcknowledgedIds(), (std::vector<uint8_t>{225, 226}));
      for (const TShown& shown : HardwareTab(joysticks[round], motors[round]))
        QVERIFY2(Property(f, shown.control, shown.property) == shown.value,
                 qPrintable(QStringLiteral("round %1: %2 is %3, not %4")
                                .arg(round)
                                .arg(shown.control, Property(f, shown.control, shown.property).toString(),
                                     shown.value.toString())));
    }
  }

  void wheelBaseReportsRoutedByTab_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("logged");
    QTest::newRow("Base") << "TabBase" << true;
    QTest::newRow("Hardware") << "TabHardware" << true;
    QTest::newRow("Debug") << "TabDebug" << true;
    QTest::newRow("Shifter") << "TabShifter" << false;  // the reply is taken in; only its hex line isn't written
  }
  // Whatever tab shows, a joystick reply to pending id 225 is applied and acknowledged. Only
  // whether its hex line is logged depends on the tab.
  void wheelBaseReportsRoutedByTab() {
    QFETCH(QString, tab);
    QFETCH(bool, logged);
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.Show(qPrintable(tab));
    QVERIFY(f.Sync(*f.wheel, CommandInterface));  // the tab's own requests are answered
    // Marked pending by hand, the injected reply counts as the answer to an outstanding request.
    f.MarkPending(225);
    f.wheel->ClearReceived();
    TJoystickConfig joystick{};
    joystick.xAxisMin = -4321;
    const TBytes reply = CommandReply(ObjectType::JoystickConfig, 225, TWindowFixture::Encoded(joystick));
    f.wheel->InjectInputReport(CommandInterface, reply);
    QVERIFY(f.Sync(*f.wheel, CommandInterface));

    // The reply's xAxisMin reaches the Hardware tab even when another tab is showing.
    QCOMPARE(f.Control<TDecimalSpinEdit>("xAxisMin")->value(), -4321);
    QCOMPARE(f.wheel->AcknowledgedIds(), std::vector<uint8_t>{225});
    QCOMPARE(f.form->RequestQ().Value(QStringLiteral("225")), QStringLiteral("0"));
    // Every report of the command interface is logged byte by byte while a wheel base tab shows.
    QString hex;
    // The hex line skips byte 0, the report id, and writes each other byte as two lower-case
    // digits and a space. For example, id 225 appears as "e1 ".
    for (size_t i = 1; i < reply.size(); ++i) hex += QString::asprintf("%.2x ", reply[i]);
    QCOMPARE(f.LogMessages().contains(hex), logged);
  }

  void hexLogLinesOfTheCommandInterfaceOnly() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // Empty lines may already be in the log, so only the increase is counted.
    const qsizetype emptyBefore = f.LogMessages().count(QString());
    // On the command interface, the hex line covers bytes after the first: "ab 01 ff ".
    const uint8_t reply[] = {65, 0xAB, 0x01, 0xFF};
    // A report of one byte has no data bytes, so its hex line is the empty string.
    const uint8_t joystickWithoutData[] = {1};
    // Reports from the data interface get no hex line, neither with nor without their first byte.
    const uint8_t secondInterface[] = {2, 0x5A, 0xAB, 0x02, 0x10};
    f.wheel->InjectInputReport(CommandInterface, reply);
    f.wheel->InjectInputReport(CommandInterface, joystickWithoutData);
    f.wheel->InjectInputReport(DataInterface, secondInterface);
    QVERIFY(f.Sync(*f.wheel, CommandInterface));
    QVERIFY(f.Sync(*f.wheel, DataInterface));
    const QStringList log = f.LogMessages();
    QVERIFY(log.contains(QStringLiteral("ab 01 ff ")));
    QCOMPARE(log.count(QString()), emptyBefore + 1);  // the report without data bytes
    QVERIFY(!log.contains(QStringLiteral("5a ab 02 10 ")));
    QVERIFY(!log.contains(QStringLiteral("ab 02 10 ")));
  }

  // A report's hex line is made when the report is read, yet it lands in the memo and in
  // "application.log" where the report is handled: after the lines its handling logs, before the
  // next report's; both get the same text. A live report's line is the memo's alone.
  void hexLinesKeepTheirPlaceAmongTheHandlersLines() {
    // Two short replies to id 225 come around a live joystick report, so the order of handler
    // lines and hex lines can be checked between them.
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.MarkPending(225);
    // Two payload bytes after the header, fewer than TJoystickConfig::Size, so the handler logs "2
    // of Size" and ignores the reply.
    const uint8_t shortReply[] = {ReplyReportId, ObjectType::JoystickConfig, 225, 0x0A, 0x0B};
    // A full 64-byte live joystick report whose only nonzero data byte is 0x11.
    TBytes joystick(64, 0);
    joystick[0] = JoystickReportId;
    joystick[1] = 0x11;
    const uint8_t shorterReply[] = {ReplyReportId, ObjectType::JoystickConfig, 225, 0x0C};
    f.wheel->InjectInputReport(CommandInterface, shortReply);
    f.wheel->InjectInputReport(CommandInterface, joystick);
    f.wheel->InjectInputReport(CommandInterface, shorterReply);
    QVERIFY(f.Sync(*f.wheel, CommandInterface));

    // The joystick's hex line is byte 1, then 62 zero bytes (indices 2 to 63).
    QString joystickHex = QStringLiteral("11 ");
    for (int i = 2; i < 64; ++i) joystickHex += QStringLiteral("00 ");
    const QString shortLine = QStringLiteral("Short reply to request 225 ignored (%1 of %2 bytes)");
    // Each reply's handler line comes before that reply's hex line. The joystick report has no
    // handler line, only its hex line between the two replies.
    const QStringList expected = {shortLine.arg(2).arg(TJoystickConfig::Size), "01 e1 0a 0b ", joystickHex,
                                  shortLine.arg(1).arg(TJoystickConfig::Size), "01 e1 0c "};
    const QStringList memo = f.LogLines();
    const QStringList messages = f.LogMessages();
    // The expected run is found in the log messages, and the memo lines at the same positions are
    // taken as the texts the file must repeat.
    const qsizetype first = messages.indexOf(expected[0]);
    QVERIFY(first >= 0);
    QCOMPARE(messages.mid(first, expected.size()), expected);
    const QStringList shown = memo.mid(first, expected.size());

    f.form.reset();  // the logger writes what it still holds
    // The log file separates its lines with CRLF.
    const QStringList file = QString::fromLocal8Bit(f.ReadFile(QStringLiteral("application.log"))).split(QStringLiteral("\r\n"));
    // The joystick report streams: its line is the memo's alone, and the file counts it instead.
    QStringList kept = shown;
    // Index 2 of the run is the joystick's hex line.
    kept.removeAt(2);
    const qsizetype inFile = file.indexOf(kept[0]);
    QVERIFY(inFile >= 0);
    // Without that line, the run appears unbroken in the file.
    QCOMPARE(file.mid(inFile, kept.size()), kept);
    QVERIFY(!file.contains(shown[2]));
    // A bracketed prefix, then the count of live reports left out of the file. Exactly one such
    // line is expected, counting the one joystick report.
    const QStringList counted = file.filter(QRegularExpression(
        QStringLiteral("^\\[[^]]+\\] 1 live reports shown, not kept; Setup \u203A Protocol trace keeps them$")));
    QCOMPARE(counted.size(), 1);
  }

  void shifterReportsOnlyWhileTheShifterTabShows() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.form->show();
    auto* version = f.Control<QLabel>("shifterFWVersion");
    const QString before = version->text();
    uint8_t fourth = 0;
    for (const char* tab : {"TabHardware", "TabDebug", "TabBase", "TabShifter"}) {
      f.Show(tab);
      // The requests the tab switch sent are answered before the report is injected.
      QVERIFY(f.Sync(*f.shifter, EmulatedShifter::Interface));
      const uint8_t report[] = {ReplyReportId, ShifterReportKind::FirmwareVersion, 241, 9, 8, 7, ++fourth};
      f.shifter->InjectInputReport(EmulatedShifter::Interface, report);
      QVERIFY(f.Sync(*f.shifter, EmulatedShifter::Interface));
      // While another tab shows, the shifter's report leaves the label as it was.
      if (tab != QLatin1String("TabShifter")) QCOMPARE(version->text(), before);
    }
    QCOMPARE(version->text(), QStringLiteral("9.8.7.4"));
  }

  void unplugAndPlugTheWheelBaseAgain() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.wheel->Unplug();
    QTRY_COMPARE(f.Panel(3), QStringLiteral("Disconnected"));
    QVERIFY(f.Logged(QStringLiteral("Removal of Brevak Wheel Base")));
    QVERIFY(!f.form->CurrentWheelBase());
    QVERIFY(!f.form->DataDevice());

    // The replug must read the version again, so the emulated wheel base now answers 1.0.13.0.
    f.wheel->SetObject(ObjectType::FirmwareVersion, TBytes{1, 0, 13, 0});
    f.wheel->ClearReceived();
    const qsizetype connections = f.LogMessages().count(QStringLiteral("Wheel found and connected."));
    f.wheel->Plug();
    QVERIFY(f.Settle());
    QCOMPARE(f.LogMessages().count(QStringLiteral("Wheel found and connected.")), connections + 1);
    QCOMPARE(TWindowFixture::Sent(*f.wheel).front(), FirmwareRequest);
    QCOMPARE(f.Panel(9), QStringLiteral("1.0.13.0"));
    // After the replug, exactly one connection per interface is open, so the ones held before the
    // unplug are not counted.
    QCOMPARE(f.wheel->OpenConnectionCount(CommandInterface), 1);
    QCOMPARE(f.wheel->OpenConnectionCount(DataInterface), 1);
  }

  void unplugAndPlugTheShifterAgain() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.shifter->Unplug();
    QTRY_COMPARE(f.Panel(5), QStringLiteral("Disconnected"));
    QVERIFY(f.Logged(QStringLiteral("Removal of Brevak Shifter")));
    QVERIFY(!f.form->CurrentShifter());
    // Removing the shifter leaves the wheel base connected.
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));

    const qsizetype connections = f.LogMessages().count(QStringLiteral("Shifter found and connected."));
    f.shifter->Plug();
    QTRY_COMPARE(f.Panel(5), QStringLiteral("Connected"));
    QCOMPARE(f.LogMessages().count(QStringLiteral("Shifter found and connected.")), connections + 1);
    QVERIFY(f.form->CurrentShifter());
    QCOMPARE(f.shifter->OpenConnectionCount(EmulatedShifter::Interface), 1);
  }

  // Unplugged and plugged in again before the device list was looked at: the connections the
  // window held are dead, and it must take the device into use anew.
  void quickReplugIsTakenIntoUseAgain() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // A new version makes the firmware read after the replug visible on Panel(9).
    f.wheel->SetObject(ObjectType::FirmwareVersion, TBytes{1, 0, 14, 0});
    f.wheel->Unplug();
    f.wheel->Plug();
    QTRY_COMPARE(f.wheel->OpenConnectionCount(CommandInterface), 1);
    QVERIFY(f.Settle());
    QTRY_COMPARE(f.Panel(9), QStringLiteral("1.0.14.0"));
    // A request after the replug reaches the device on the new connection, as the exact sent
    // reports show.
    f.wheel->ClearReceived();
    f.form->RequestFirmware();
    QCOMPARE(f.Status(), QStringLiteral("[Firmware]Data successfully sent (9) bytes"));
    QCOMPARE(TWindowFixture::Sent(*f.wheel), std::vector<TBytes>{FirmwareRequest});
  }

  // Another HID device coming and going enumerates again, but must not read the configuration
  // anew: that would overwrite what the user is editing.
  void unrelatedDeviceLeavesTheEditsAlone() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // Both settles come before the edits, so the first connection's own reads can't overwrite them
    // afterwards.
    QVERIFY(f.SettleFirstConnection());
    THidDevice* const wheel = f.form->CurrentWheelBase();
    THidDevice* const data = f.form->DataDevice();
    f.Control<QSlider>("sMaxAngle")->setValue(333);
    f.Control<TDecimalSpinEdit>("xAxisMin")->setValue(-777);
    f.wheel->ClearReceived();
    f.shifter->ClearReceived();

    // An unrelated HID device that is neither the wheel base nor the shifter.
    auto mouse = std::make_shared<EmulatedGenericDevice>(0x046D, 0xC077, QStringLiteral("USB Optical Mouse"));
    f.backend->Attach(mouse);
    // The count rises from 3 to 4: the wheel base's two interfaces, the shifter and the mouse.
    QTRY_COMPARE(f.form->HIDCtl().Count(), 4);
    mouse->Unplug();
    QTRY_VERIFY(f.Logged(QStringLiteral("Removal of USB Optical Mouse")));
    QVERIFY(f.Settle());

    // Neither device received anything, so the configuration was not read again.
    QCOMPARE(f.wheel->ReceivedCount(), size_t(0));
    QCOMPARE(f.shifter->ReceivedCount(), size_t(0));
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 333);
    QCOMPARE(f.Control<TDecimalSpinEdit>("xAxisMin")->value(), -777.0);
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));
    QCOMPARE(f.Panel(5), QStringLiteral("Connected"));
    // The interfaces in use stay open through the enumerations: nothing on its way is lost.
    QCOMPARE(f.form->CurrentWheelBase(), wheel);
    QCOMPARE(f.form->DataDevice(), data);
    QCOMPARE(f.wheel->OpenConnectionCount(CommandInterface), 1);
    QCOMPARE(f.wheel->OpenConnectionCount(DataInterface), 1);
  }

  // The monitor's first tick shows that the timer runs it; the other cases call it at once.
  void connectionMonitorCapsTheFiltersOnTheBaseTab() {
    TWindowFixture f(TWindowFixture::NoDevices());
    auto* frequency = f.Control<QComboBox>("comboFFBFreq");
    const char* filters[] = {"sOverallFilter", "sDamperFilter", "sInertiaFilter", "sFrictionFilter"};
    // True when all four filter sliders share the given maximum. In each case below, that maximum
    // is half the force-feedback frequency in hertz: 1 kHz gives 500, 2.5 kHz gives 1250 and 4 kHz
    // gives 2000.
    const auto capped = [&](int maximum) {
      return std::all_of(std::begin(filters), std::end(filters),
                         [&](const char* name) { return f.Control<QSlider>(name)->maximum() == maximum; });
    };
    frequency->setCurrentText(QStringLiteral("1 kHz"));
    // QTRY waits for the monitor's timer to apply the first cap.
    QTRY_VERIFY(capped(500));
    frequency->setCurrentText(QStringLiteral("2.5 kHz"));
    f.form->DevMonTimer();
    QVERIFY(capped(1250));

    // Away from the Base tab the filters keep their range.
    f.Show("TabHardware");
    // While the Hardware tab shows, a monitor tick leaves the filters at 1250.
    frequency->setCurrentText(QStringLiteral("4 kHz"));
    f.form->DevMonTimer();
    QVERIFY(capped(1250));
    // Once back on the Base tab, the next tick applies the 4 kHz cap.
    f.Show("TabBase");
    f.form->DevMonTimer();
    QVERIFY(capped(2000));
  }

  void connectionMonitorFollowsTheShifter() {
    TWindowFixture f(TWindowFixture::NoDevices());
    // The spy shows that the DevMon timer itself fires. The later checks call DevMonTimer
    // directly, so they don't wait on it.
    QSignalSpy ticks(f.form->findChild<QTimer*>(QStringLiteral("DevMon")), &QTimer::timeout);
    QTRY_VERIFY(ticks.count() >= 1);
    QVERIFY(ShifterControlsEnabled(f, false));
    QCOMPARE(f.Panel(5), QStringLiteral("Disconnected"));

    f.shifter->Plug();
    QTRY_COMPARE(f.Panel(5), QStringLiteral("Connected"));
    // The monitor, not the plug-in alone, updates the enabled state of the shifter controls.
    f.form->DevMonTimer();
    QVERIFY(ShifterControlsEnabled(f, true));
    f.shifter->Unplug();
    QTRY_VERIFY(!f.form->CurrentShifter());
    f.form->DevMonTimer();
    QVERIFY(ShifterControlsEnabled(f, false));
    QCOMPARE(f.Panel(5), QStringLiteral("Disconnected"));
  }

  // A profile load completes inside the third acknowledgement with an Apply; an Apply that fails
  // there is logged by the device data handler, and the reports after it are handled as before.
  void errorWhileHandlingAReplyIsLogged() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // The startup profile load must finish first, so the clicked load is the only one in flight.
    QTRY_COMPARE(f.form->ProfileLoading().Value(QStringLiteral("Loading")), QStringLiteral("0"));
    // A Q factor that is no number shows as such and can't be written back.
    TWheelBaseConfig broken = TWheelBaseConfig::Decode(f.wheel->Object(ObjectType::WheelBaseConfig, 6));
    broken.qFactor = std::numeric_limits<float>::quiet_NaN();
    f.wheel->SetObject(ObjectType::WheelBaseConfig, TWindowFixture::Encoded(broken), 6);
    f.wheel->ClearReceived();

    f.Control<QPushButton>("btnLoadProfile")->click();
    QVERIFY(f.Sync(*f.wheel, CommandInterface));
    QVERIFY(f.Logged(QStringLiteral("Q Factor: 'nan' is not a valid number")));
    // All three replies are still acknowledged, even though the Apply inside the last one failed.
    QCOMPARE(f.wheel->AcknowledgedIds(), (std::vector<uint8_t>{227, 228, 229}));
    for (const TBytes& report : TWindowFixture::Sent(*f.wheel)) QVERIFY(report[3] != 1);  // no write went out

    // An unrequested firmware reply with id 255 is still shown. This proves that reports after the
    // failure are handled.
    f.wheel->InjectInputReport(CommandInterface, CommandReply(ObjectType::FirmwareVersion, 255, {1, 2, 3, 4}));
    QTRY_COMPARE(f.Panel(9), QStringLiteral("1.2.3.4"));
    f.form->RequestFirmware();
    QTRY_COMPARE(f.Panel(9), QStringLiteral("1.0.12.0"));
  }

  void requestsWithoutADevice() {
    TWindowFixture f(TWindowFixture::NoDevices());
    const QString status = f.Panel(0);
    const qsizetype lines = f.LogLines().size();
    f.form->RequestFirmware();
    f.form->RequestJoystickConfig();
    f.form->RequestMotorConfig();
    // With no device, receiving changes neither the status panel nor the log, and leaves no mark.
    f.form->Recv(nullptr, 11, 0, 255, 224, QStringLiteral("Firmware"));
    QCOMPARE(f.Panel(0), status);
    QCOMPARE(f.LogLines().size(), lines);
    QVERIFY(f.form->RequestQ().Lines().isEmpty());

    // Load differs: with no device it reports a failure, yet still marks 254 as pending.
    f.form->Load(nullptr, 6);
    QCOMPARE(f.Status(), QStringLiteral("Failed to send data to device"));
    QCOMPARE(f.form->RequestQ().Value(QStringLiteral("254")), QStringLiteral("1"));
    for (const char* button : {"btnApply", "btnCalibrate", "btnCenterize", "btnHardwareApply"}) {
      // Clearing the status before each click makes every button show the failure itself.
      f.form->SetAppStatus(QString());
      f.Control<QPushButton>(button)->click();
      QVERIFY2(f.Status() == QLatin1String("Failed to send data to device"), button);
    }
  }

  void deviceThatCannotBeWritten() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.shifter->SetRefuseReadWrite(true);
    f.shifter->Plug();
    // A shifter that refuses reads and writes is still reported as found and connected.
    QTRY_VERIFY(f.Logged(QStringLiteral("Shifter found and connected.")));
    QVERIFY(f.Logged(QStringLiteral("[LoadShifterFWVersion]Brevak Shifter is not accessible")));
    QVERIFY(f.Logged(QStringLiteral("[LoadShifterConfig]Device not accessible")));
    QCOMPARE(f.form->RequestQ().Value(QStringLiteral("241")), QStringLiteral("1"));  // a read is marked all the same

    // Answers yes to the reset question. The handler is cleared right after so it can't leak into
    // other slots.
    SetQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });  // "Reset the shifter?"
    f.form->btnFactoryResetClick();
    SetQuestionHandler({});
    QCOMPARE(f.Status(), QStringLiteral("[FactoryReset]Device not accessible"));
    QVERIFY(f.Logged(QStringLiteral("[FactoryReset]Brevak Shifter is not accessible")));
    // The factory reset fails with a status text and a log line, and nothing reaches the shifter.
    QCOMPARE(f.shifter->ReceivedCount(), size_t(0));
  }

  void wheelBaseWhoseCommandInterfaceCannotBeWritten() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.wheel->SetRefuseReadWrite(true);
    f.wheel->Plug();
    // The data interface is taken into use even though the command interface refuses access.
    QTRY_VERIFY(f.form->DataDevice());
    // After a monitor tick, the wheel base is still not current and Panel(3) reads Disconnected.
    f.form->DevMonTimer();
    QVERIFY(!f.form->CurrentWheelBase());
    QCOMPARE(f.Panel(3), QStringLiteral("Disconnected"));
    QVERIFY(!f.Logged(QStringLiteral("Wheel found and connected.")));
    QCOMPARE(f.wheel->ReceivedCount(), size_t(0));
  }

  void failedAndOversizedWrites() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.Show("TabShifter");
    f.wheel->ClearReceived();

    // A packet longer than the device's output report is not sent cut short.
    std::array<uint8_t, 65> packet{20, 65};
    // 65 bytes is one more than the 64-byte report, so nothing is sent at all.
    f.form->Send(f.form->CurrentWheelBase(), packet.data(), QStringLiteral("Long"), 65);
    QCOMPARE(f.Status(), QStringLiteral("Failed to send data to device"));
    QCOMPARE(f.wheel->ReceivedCount(), size_t(0));
    packet[1] = 64;
    f.form->Send(f.form->CurrentWheelBase(), packet.data(), QStringLiteral("Full"), 64);
    QCOMPARE(f.Status(), QStringLiteral("[Full]Data successfully sent (64) bytes"));
    // With 64 bytes, the report arrives whole: the array minus its last element.
    QCOMPARE(TWindowFixture::Sent(*f.wheel), std::vector<TBytes>{TBytes(packet.begin(), packet.end() - 1)});

    // A write that fails is reported; the read is marked pending all the same.
    f.wheel->SetFailWrites(true);
    f.form->RequestFirmware();
    QCOMPARE(f.Status(), QStringLiteral("Failed to send data to device"));
    // The failed firmware read still leaves id 224 marked as pending.
    QCOMPARE(f.form->RequestQ().Value(QStringLiteral("224")), QStringLiteral("1"));
  }

  void secondReplyWithTheSameIdIsDropped() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.wheel->SetDuplicateReplies(true);
    // Counting starts at this index, so only deliveries caused by this request are looked at.
    const size_t from = f.delivered.size();
    f.wheel->ClearReceived();
    f.form->RequestJoystickConfig();
    QVERIFY(f.Sync(*f.wheel, CommandInterface));
    const auto replies = std::count_if(f.delivered.begin() + qsizetype(from), f.delivered.end(), [](const auto& d) {
      // A reply to the joystick read carries id 225 in its second byte.
      return d.reportId == ReplyReportId && d.data.size() > 1 && uint8_t(d.data[1]) == 225;
    });
    // Two identical replies arrive, but only one acknowledgement goes out.
    QCOMPARE(replies, 2);
    QCOMPARE(f.wheel->AcknowledgedIds(), std::vector<uint8_t>{225});
  }

  void closingDropsReportsAndUnplugs() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // close() returns true, so nothing stops the window from closing.
    QVERIFY(f.form->close());
    f.wheel->InjectInputReport(CommandInterface, CommandReply(ObjectType::FirmwareVersion, 255, {1, 2, 3, 4}));
    QVERIFY(f.Sync(*f.wheel, CommandInterface));
    // After closing, the injected firmware reply changes neither Panel(9) nor the log. Its hex
    // line would be "00 ff 01 02 03 04 ".
    QCOMPARE(f.Panel(9), QStringLiteral("1.0.12.0"));
    QVERIFY(!f.LogMessages().contains(QStringLiteral("00 ff 01 02 03 04 ")));
    f.shifter->Unplug();
    // The device list still follows the unplug, dropping to the wheel base's two interfaces, but
    // no removal line is logged.
    QTRY_COMPARE(f.form->HIDCtl().Count(), 2);
    QVERIFY(!f.Logged(QStringLiteral("Removal of Brevak Shifter")));
  }
};

QTEST_MAIN(DeviceLinkTest)
#include "DeviceLinkTest.moc"
