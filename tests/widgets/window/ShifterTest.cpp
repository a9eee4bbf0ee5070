// The Shifter tab against the emulated shifter: every request and command byte for byte, Save,
// the configuration, firmware, gear and position reports, and the report selection.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "ShifterFixture.h"
#include "UserActions.h"
#include "views/controls/TColorSelector.h"
#include "views/controls/TGridLine.h"

using namespace brevak;
using brevak::testkit::Payload;
using brevak::testkit::TPacketBytes;
using brevak::testkit::TShifterWindow;

namespace {

QByteArray Bytes(const TPacketBytes& packet) {
  return QByteArray(reinterpret_cast<const char*>(packet.data()), qsizetype(packet.size()));
}
QList<QByteArray> Packets(const TShifterWindow& f) {
  QList<QByteArray> packets;
  for (const TPacketBytes& p : testkit::ReceivedPackets(*f.shifter)) packets << Bytes(p);
  return packets;
}
QList<QByteArray> Hex(std::initializer_list<const char*> packets) {
  QList<QByteArray> bytes;
  for (const char* p : packets) bytes << QByteArray::fromHex(p);
  return bytes;
}

const char* const FirmwareRead = "1409000000f1000000";
const char* const ConfigRead = "1409000001f1000000";
const char* const PositionRead = "1409000002f1000000";
const char* const Ack241 = "1409069090f1900000";  // slot 6: "Profile 1" is selected

// An engaged gear says so to a screen reader; how it looks is the contrast test's.
bool IsEngaged(const QLabel* label) { return label->accessibleName().endsWith(QLatin1String(", engaged")); }

const char* const EffectBoxes[] = {"chkHalloweenEyesEffect", "chkFadeEffect",         "chkColorWipeEffect",
                                   "chkRainbowEffect",       "chkRainbowCycleEffect", "chkTheaterChaseEffect",
                                   "chkAnimatedRW",          "chkAnimatedRing",       "chkFadeWhite",
                                   "chkStrobe"};

TShifterConfig SampleConfig() {
  TShifterConfig c{};
  c.lineX1 = 1000;
  c.lineX2 = 2000;
  c.lineX3 = 3000;
  c.lineY1 = 1500;
  c.lineY2 = 2500;
  c.enableLED = true;
  c.ledEffects = 0x80400000;  // "Halloween Eyes" and "Strobe"
  c.analogMode = false;
  c.inversionMode = 2;
  c.filterFactor = 77;
  c.fadeColor = 0x00563412;
  return c;
}

}  // namespace

class ShifterTest : public QObject {
  Q_OBJECT
 private slots:
  void requestsAndCommandsByteForByte_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<QByteArray>>("packets");
    // Refresh: both reads, then the acknowledgement of the configuration that answers them.
    QTest::newRow("Refresh") << "Refresh" << Hex({FirmwareRead, ConfigRead, Ack241});
    QTest::newRow("Shifter Configuration") << "Shifter Configuration" << Hex({PositionRead});
    QTest::newRow("Select Report") << "Select Report" << Hex({Ack241});
    QTest::newRow("Factory Reset") << "Factory Reset" << Hex({"140900040000000000"});
    QTest::newRow("Calibrate") << "Calibrate" << Hex({"140900060000000000", PositionRead});
    // Finish: the end, Refresh's reads, the acknowledgement of the report selection and the one
    // of the configuration that answers.
    QTest::newRow("Finish") << "Finish"
                            << Hex({"140900070000000000", FirmwareRead, ConfigRead, Ack241, Ack241});
    // The first gear report in H-pattern mode: the mode has changed.
    QTest::newRow("mode change") << "mode change" << Hex({"140900080000000000", ConfigRead, Ack241});
  }
  void requestsAndCommandsByteForByte() {
    QFETCH(QString, action);
    QFETCH(QList<QByteArray>, packets);
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    auto* selection = f.Control<QComboBox>("comboDebugStat");
    auto* calibrate = f.Control<QPushButton>("btnShifterCalibrate");
    f.shifter->ClearReceived();
    if (action == QLatin1String("Select Report")) {
      selection->setCurrentIndex(1);  // from code: asks for nothing
      QCOMPARE(f.shifter->ReceivedCount(), size_t(0));
    }
    if (action == QLatin1String("Finish")) {
      QVERIFY(f.InjectGears(0x0400));  // the mode is known, so the stick's gears change nothing else
      QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));
      calibrate->click();
      // The stick covers the gate; the position reports that follow enable Finish.
      f.shifter->SetPosition(500, 500);
      f.shifter->SetPosition(3500, 3500);
      QVERIFY(f.WaitFor([&] { return calibrate->isEnabled() && f.Control<QLabel>("ASXmax")->text() == QLatin1String("3500"); }));
    }
    f.shifter->ClearReceived();

    if (action == QLatin1String("Refresh")) QTest::mouseClick(f.Control<QPushButton>("btnShifterRefresh"), Qt::LeftButton);
    if (action == QLatin1String("Factory Reset")) {
      SetQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });  // "Reset the shifter?"
      QTest::mouseClick(f.Control<QPushButton>("btnFactoryReset"), Qt::LeftButton);
      SetQuestionHandler({});
    }
    if (action == QLatin1String("Calibrate") || action == QLatin1String("Finish")) QTest::mouseClick(calibrate, Qt::LeftButton);
    if (action == QLatin1String("mode change")) QVERIFY(f.InjectGears(0x0400));
    if (action == QLatin1String("Shifter Configuration") || action == QLatin1String("Select Report")) {
      selection->setFocus();
      QTest::keyClick(selection, action == QLatin1String("Select Report") ? Qt::Key_Up : Qt::Key_Down);
    }

    QVERIFY(f.WaitFor([&] { return Packets(f).size() >= packets.size(); }));
    QVERIFY(f.Sync(*f.shifter, EmulatedShifter::Interface));
    QCOMPARE(Packets(f), packets);
    if (packets.last() == QByteArray::fromHex(Ack241)) QCOMPARE(f.form->RequestQ().Value(QStringLiteral("241")), QStringLiteral("0"));
  }

  void saveSendsWhatTheControlsShow_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("lines");  // x1, x2, x3, y1, y2 as saved, device units
    QTest::addColumn<int>("checksum");
    QTest::newRow("H-pattern") << 0 << QList<int>{0, 2039, 4095, 160, 3773} << 0x69;
    QTest::newRow("sequential") << 1 << QList<int>{0, 0, 0, 160, 3773} << 0x68;
  }
  void saveSendsWhatTheControlsShow() {
    QFETCH(int, type);
    QFETCH(QList<int>, lines);
    QFETCH(int, checksum);
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    const int pixels[] = {0, 127, 255, 10, 235};
    const char* names[] = {"x1", "x2", "x3", "y1", "y2"};
    for (int i = 0; i < 5; ++i) f.Control<TGridLine>(names[i])->setPosition(pixels[i]);
    f.Control<QComboBox>("ShifterType")->setCurrentIndex(type);
    f.Control<QGroupBox>("chkEnableLED")->setChecked(true);
    for (const char* box : EffectBoxes) f.Control<QCheckBox>(box)->setChecked(false);
    f.Control<QCheckBox>("chkHalloweenEyesEffect")->setChecked(true);
    f.Control<QCheckBox>("chkStrobe")->setChecked(true);
    f.Control<QCheckBox>("chkAnalogMode")->setChecked(false);
    f.Control<QComboBox>("comboInversionMode")->setCurrentIndex(3);
    f.Control<QDoubleSpinBox>("filterFactor")->setValue(200.7);  // the box shows whole numbers: 201
    f.Control<TColorSelector>("fadeColorSelector")->setColor(QColor(0x12, 0x34, 0x56));
    f.form->ShifterPosTimer();  // the tick that follows the type and the effect boxes
    QCOMPARE(f.Panel(2), QStringLiteral("2151677952"));
    f.Control<QComboBox>("comboDebugStat")->setCurrentIndex(1);
    f.shifter->ClearReceived();

    QTest::mouseClick(f.Control<QPushButton>("btnShifterSave"), Qt::LeftButton);

    QCOMPARE(f.ShifterRequests(), testkit::ShifterSaveRequests + QStringList{"Ack-241"});
    const TPacketBytes packet = f.LastShifterPacket(QStringLiteral("Shifter"));
    QCOMPARE(packet.size(), size_t(40));
    QCOMPARE(TPacketBytes(packet.begin(), packet.begin() + 8), TPacketBytes({20, 40, 6, 1, 0, 0, 6, 31}));
    QCOMPARE(int(packet[39]), checksum);
    TShifterConfig expected{};
    expected.shifterType = uint8_t(type);
    expected.lineX1 = uint16_t(lines[0]);
    expected.lineX2 = uint16_t(lines[1]);
    expected.lineX3 = uint16_t(lines[2]);
    expected.lineY1 = uint16_t(lines[3]);
    expected.lineY2 = uint16_t(lines[4]);
    expected.enableLED = true;
    expected.ledEffects = 0x80400000;
    expected.analogMode = false;
    expected.inversionMode = 3;
    expected.filterFactor = 201;
    expected.fadeColor = 0x00563412;
    QCOMPARE(Payload(packet), TShifterWindow::Encoded(expected));
    QCOMPARE(TPacketBytes(packet.begin() + 20, packet.begin() + 24), TPacketBytes({0x00, 0x00, 0x40, 0x80}));
    QCOMPARE(f.Control<QComboBox>("comboDebugStat")->currentIndex(), 0);

    // The shifter keeps it; read back, the lines are where they were saved from.
    const EmulatedShifter::TConfig stored = f.shifter->Config();
    QCOMPARE(Payload(packet), TPacketBytes(stored.begin(), stored.end()));
    QTest::mouseClick(f.Control<QPushButton>("btnShifterRefresh"), Qt::LeftButton);
    QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));
    for (int i = 0; i < 5; ++i)
      QCOMPARE(f.Control<TGridLine>(names[i])->position(), i < 3 && type == 1 ? 0 : pixels[i]);
  }

  void configurationReportFillsTheControls_data() {
    QTest::addColumn<bool>("calibrating");
    QTest::addColumn<bool>("asked");
    QTest::newRow("asked for") << false << true;
    QTest::newRow("unasked: not acknowledged") << false << false;
    QTest::newRow("calibrating: lines only") << true << true;
  }
  void configurationReportFillsTheControls() {
    QFETCH(bool, calibrating);
    QFETCH(bool, asked);
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    if (calibrating) f.form->btnShifterCalibrateClick();
    if (asked) {
      // A request whose answer the test sends itself: the shifter's own is lost.
      f.shifter->DropNextReplies(2);
      if (calibrating)
        QVERIFY(f.InjectGears(0x0400));  // a mode change asks for the configuration
      else
        f.Control<QPushButton>("btnShifterRefresh")->click();
      QCOMPARE(f.LoadShifterMark(), QStringLiteral("1"));
    }
    f.shifter->ClearReceived();

    QVERIFY(f.InjectConfig(SampleConfig()));

    const QStringList labels = {"shifterX1", "shifterX2", "shifterX3", "shifterY1", "shifterY2"};
    const QStringList values = {"1000", "2000", "3000", "1500", "2500"};
    const char* names[] = {"x1", "x2", "x3", "y1", "y2"};
    const int pixels[] = {62, 125, 187, 93, 156};
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(f.Control<QLabel>(qPrintable(labels[i]))->text(), values[i]);
      QCOMPARE(f.Control<TGridLine>(names[i])->position(), pixels[i]);
    }
    QCOMPARE(f.Control<QGroupBox>("chkEnableLED")->isChecked(), !calibrating);
    QCOMPARE(f.Control<QCheckBox>("chkAnalogMode")->isChecked(), calibrating);  // analog on the form's start
    QCOMPARE(f.Control<QComboBox>("comboInversionMode")->currentIndex(), calibrating ? 0 : 2);
    QCOMPARE(f.Control<QDoubleSpinBox>("filterFactor")->value(), calibrating ? 32.0 : 77.0);
    for (size_t k = 0; k < std::size(EffectBoxes); ++k)
      QCOMPARE(f.Control<QCheckBox>(EffectBoxes[k])->isChecked(), !calibrating && (k == 0 || k == 9));
    QCOMPARE(f.Control<TColorSelector>("fadeColorSelector")->colorRef(), calibrating ? 0x00FFFFFFu : 0x00563412u);
    // A calibration asks for the position reports again that the acknowledgement ends.
    const QStringList answer = calibrating ? QStringList{"Ack-241", "LoadShifterPos"} : QStringList{"Ack-241"};
    QCOMPARE(f.ShifterRequests(), asked ? answer : QStringList());
    QCOMPARE(f.LoadShifterMark(), QStringLiteral("0"));
  }

  // The configuration asked for comes while another tab shows: it is taken and acknowledged at
  // once, and the Shifter tab's labels, left alone meanwhile, show it when the tab shows.
  void aReplyWhileAnotherTabShowsIsTakenAndShownLater() {
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    f.shifter->DropNextReplies(2);  // the test answers the Refresh itself
    f.Control<QPushButton>("btnShifterRefresh")->click();
    QCOMPARE(f.LoadShifterMark(), QStringLiteral("1"));
    auto* x1Label = f.Control<QLabel>("shifterX1");
    auto* stickX = f.Control<QLabel>("ShifterX");
    const QString x1Before = x1Label->text();
    const QString stickBefore = stickX->text();
    f.Show("TabBase");
    f.shifter->ClearReceived();

    QVERIFY(f.InjectConfig(SampleConfig()));
    QVERIFY(f.InjectPosition({1234, 567, 0, 4095, 0, 4095}));

    QCOMPARE(f.ShifterRequests(), QStringList({"Ack-241"}));
    QCOMPARE(f.LoadShifterMark(), QStringLiteral("0"));
    QCOMPARE(x1Label->text(), x1Before);
    QCOMPARE(stickX->text(), stickBefore);

    f.shifter->DropNextReplies(2);  // what showing the tab asks for goes unanswered
    f.Show("TabShifter");
    QCOMPARE(x1Label->text(), QStringLiteral("1000"));
    QCOMPARE(f.Control<TGridLine>("x1")->position(), 62);
    QCOMPARE(f.Control<QDoubleSpinBox>("filterFactor")->value(), 77.0);
    QCOMPARE(stickX->text(), QStringLiteral("1234"));
  }

  void valuesTheControlsCannotShowAreSavedAsShown() {
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    TShifterConfig c = SampleConfig();
    c.inversionMode = 7;  // a mode the box doesn't list
    c.lineX3 = 65535;     // beyond the sensor
    c.filterFactor = 255;
    c.ledEffects |= 0x00000005;   // bits no check box shows
    c.fadeColor |= 0xAB000000;    // a top byte the colour selector holds no place for
    QVERIFY(f.InjectConfig(c));
    QCOMPARE(f.Control<QComboBox>("comboInversionMode")->currentIndex(), -1);
    QCOMPARE(f.Control<TGridLine>("x3")->position(), 255);
    QCOMPARE(f.Control<QDoubleSpinBox>("filterFactor")->value(), 255.0);
    f.shifter->ClearReceived();

    f.Control<QPushButton>("btnShifterSave")->click();

    const TShifterConfig saved = TShifterConfig::Decode(Payload(f.LastShifterPacket(QStringLiteral("Shifter"))));
    QCOMPARE(int(saved.inversionMode), 7);  // what the shifter said, not 255
    QCOMPARE(int(saved.lineX3), 4095);
    QCOMPARE(int(saved.filterFactor), 255);
    QCOMPARE(saved.ledEffects, c.ledEffects);
    QCOMPARE(saved.fadeColor, c.fadeColor);
  }

  // Reports cut short: the zeros in place of their missing bytes would switch the mode (the gear
  // report's second byte holds it) or fill the controls that Save writes back.
  void shortReportsAreIgnored_data() {
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("logged");
    QTest::newRow("gears") << QByteArray("\x01\x01", 2) << "Short shifter report 1 ignored (1 of 2 bytes)";
    QTest::newRow("position") << QByteArray("\x41\x15\xF1\x00\x08\x00\x08", 7)
                              << "Short shifter report 65 ignored (4 of 12 bytes)";
    QTest::newRow("configuration") << QByteArray("\x41\x16\xF1\xE8\x03", 5)
                                   << "Short shifter report 65 ignored (2 of 31 bytes)";
  }
  void shortReportsAreIgnored() {
    QFETCH(QByteArray, report);
    QFETCH(QString, logged);
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    QVERIFY(f.InjectGears(0x0401));  // H-pattern; a change of mode reads the configuration again
    QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));
    QVERIFY(f.Sync(*f.shifter, EmulatedShifter::Interface));
    QVERIFY(f.InjectPosition({2048, 1024, 100, 3900, 200, 3800}));
    const auto shown = [&] {
      return QStringList{QString::number(f.Control<QComboBox>("ShifterType")->currentIndex()),
                         f.Control<QLabel>("ShifterX")->text(), f.Control<QLabel>("shifterX1")->text(),
                         QString::number(f.Control<QDoubleSpinBox>("filterFactor")->value())};
    };
    const QStringList before = shown();
    f.shifter->ClearReceived();

    f.shifter->InjectInputReport(EmulatedShifter::Interface,
                                 std::span(reinterpret_cast<const uint8_t*>(report.constData()), size_t(report.size())));
    QVERIFY(f.Sync(*f.shifter, EmulatedShifter::Interface));

    QVERIFY2(f.Logged(logged), qPrintable(f.LogMessages().join('\n')));
    QCOMPARE(shown(), before);
    QCOMPARE(f.ShifterRequests(), QStringList());
  }

  void firmwareReport() {
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    QCOMPARE(f.Control<QLabel>("shifterFWVersion")->text(), QStringLiteral("2.1.0.3"));  // the emulated shifter's
    QVERIFY(f.Inject({ReplyReportId, ShifterReportKind::FirmwareVersion, 241, 1, 2, 3, 4}));
    QCOMPARE(f.Control<QLabel>("shifterFWVersion")->text(), QStringLiteral("1.2.3.4"));
  }

  void gearReportsLightTheGearAndFollowTheMode() {
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    auto* type = f.Control<QComboBox>("ShifterType");
    type->setCurrentIndex(1);
    f.shifter->ClearReceived();
    const auto lit = [&] {
      QStringList gears;
      for (int gear = 1; gear <= 11; ++gear)
        if (IsEngaged(f.Control<QLabel>(qPrintable(QStringLiteral("lblGear%1").arg(gear))))) gears << QString::number(gear);
      return gears;
    };

    // The first report with the mode bit set is a mode change: the shifter reloads and is read.
    QVERIFY(f.InjectGears(0x0401));
    QCOMPARE(lit(), QStringList({"1", "11"}));
    QCOMPARE(type->currentIndex(), 0);
    QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));  // answered and acknowledged
    QCOMPARE(f.ShifterRequests(), QStringList({"ShifterReload", "LoadShifterConfig", "Ack-241"}));

    f.shifter->ClearReceived();
    type->setCurrentIndex(1);  // the shifter's own mode wins
    QVERIFY(f.InjectGears(0x0402));
    QCOMPARE(lit(), QStringList({"2", "11"}));
    QCOMPARE(type->currentIndex(), 0);
    QCOMPARE(f.ShifterRequests(), QStringList());

    QVERIFY(f.InjectGears(0x0002));
    QCOMPARE(lit(), QStringList({"2"}));
    QCOMPARE(type->currentIndex(), 1);
    QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));
    QCOMPARE(f.ShifterRequests(), QStringList({"ShifterReload", "LoadShifterConfig", "Ack-241"}));
  }

  // A gear report while another tab shows: the change of mode it tells of has the shifter reloaded
  // and read at once; the gear numbers and the type follow when the tab shows.
  void gearsWhileAnotherTabShows() {
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    auto* type = f.Control<QComboBox>("ShifterType");
    type->setCurrentIndex(1);
    f.Show("TabBase");
    f.shifter->ClearReceived();

    QVERIFY(f.InjectGears(0x0401));
    QVERIFY(f.WaitFor([&] { return f.LoadShifterMark() == QLatin1String("0"); }));
    QCOMPARE(f.ShifterRequests(), QStringList({"ShifterReload", "LoadShifterConfig", "Ack-241"}));
    QVERIFY(!IsEngaged(f.Control<QLabel>("lblGear1")));
    QCOMPARE(type->currentIndex(), 1);

    f.shifter->DropNextReplies(2);  // what showing the tab asks for goes unanswered
    f.Show("TabShifter");
    QVERIFY(IsEngaged(f.Control<QLabel>("lblGear1")));
    QVERIFY(IsEngaged(f.Control<QLabel>("lblGear11")));
    QCOMPARE(type->currentIndex(), 0);
  }

  void positionReports_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("posX");
    QTest::addColumn<int>("posY");
    QTest::addColumn<QPoint>("grid");
    QTest::addColumn<QPoint>("marker");
    QTest::addColumn<QString>("xMin");
    QTest::newRow("far corner") << 0 << 4095 << 4095 << QPoint(240, 255) << QPoint(240, 240) << "100";
    QTest::newRow("top middle") << 0 << 2048 << 0 << QPoint(127, 0) << QPoint(127, 0) << "100";
    QTest::newRow("sequential") << 1 << 1000 << 2000 << QPoint(62, 124) << QPoint(62, 109) << "-";
  }
  void positionReports() {
    QFETCH(int, type);
    QFETCH(int, posX);
    QFETCH(int, posY);
    QFETCH(QPoint, grid);
    QFETCH(QPoint, marker);
    QFETCH(QString, xMin);
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    f.Control<QComboBox>("ShifterType")->setCurrentIndex(type);
    f.Control<QComboBox>("comboDebugStat")->setCurrentIndex(1);  // the marker shows

    QVERIFY(f.InjectPosition({uint16_t(posX), uint16_t(posY), 100, 3900, 200, 3800}));
    f.form->ShifterPosTimer();

    QCOMPARE(f.Control<QLabel>("ShifterX")->text(), QString::number(posX));
    QCOMPARE(f.Control<QLabel>("ShifterY")->text(), QString::number(posY));
    QCOMPARE(f.Control<QLabel>("GridX")->text(), QString::number(grid.x()));
    QCOMPARE(f.Control<QLabel>("GridY")->text(), QString::number(grid.y()));
    QCOMPARE(f.Control<QLabel>("ASXmin")->text(), xMin);
    QCOMPARE(f.Control<QLabel>("ASXmax")->text(), xMin == QLatin1String("-") ? xMin : QStringLiteral("3900"));
    QCOMPARE(f.Control<QLabel>("ASYmin")->text(), QStringLiteral("200"));
    QCOMPARE(f.Control<QLabel>("ASYmax")->text(), QStringLiteral("3800"));
    auto* online = f.Control<QLabel>("ShifterOnline");
    QVERIFY(!online->isHidden());
    QVERIFY(f.Control<QLabel>("ShifterOffline")->isHidden());
    QCOMPARE(online->pos(), marker);
  }

  void theMarkerGoesOfflineWithTheShifter() {
    TShifterWindow f;
    QVERIFY(f.ShowShifterTab());
    QVERIFY(f.InjectPosition({2048, 2048, 0, 4095, 0, 4095}));
    f.shifter->Unplug();
    QVERIFY(f.WaitFor([&] { return !f.form->CurrentShifter(); }));
    f.form->ShifterPosTimer();
    auto* offline = f.Control<QLabel>("ShifterOffline");
    QVERIFY(!offline->isHidden());
    QVERIFY(f.Control<QLabel>("ShifterOnline")->isHidden());
    QCOMPARE(offline->pos(), QPoint(127, 112));  // at the last known position
  }
};

QTEST_MAIN(ShifterTest)
#include "ShifterTest.moc"
