// The shifter link with the emulated shifter and no window: taking the shifter into use and
// reading it, a calibration from its start to its end, and a Save of the configuration.

#include <QSignalSpy>
#include <QtTest>

#include "EmulatedShifterKit.h"
#include "shifter/uShifterGrid.h"

using namespace brevak;

namespace {

using TBytes = std::vector<uint8_t>;
using TPackets = std::vector<TBytes>;
using testkit::TEmulatedShifterKit;

const TBytes FirmwareRead = {20, 9, 0, 0, 0, 241, 0, 0, 0};
const TBytes ConfigRead = {20, 9, 0, 0, 1, 241, 0, 0, 0};
const TBytes PositionRead = {20, 9, 0, 0, 2, 241, 0, 0, 0};
const TBytes Ack = {20, 9, TEmulatedShifterKit::Slot, 0x90, 0x90, 241, 0x90, 0, 0};
const TBytes Calibrate = {20, 9, 0, 6, 0, 0, 0, 0, 0};
const TBytes CalibrationDone = {20, 9, 0, 7, 0, 0, 0, 0, 0};
const TBytes Reload = {20, 9, 0, 8, 0, 0, 0, 0, 0};

TShifterConfig StoredConfig(const EmulatedShifter& shifter) { return TShifterConfig::Decode(shifter.Config()); }

}  // namespace

class ShifterLinkTest : public QObject {
  Q_OBJECT

 private slots:
  // Taken into use, the shifter is asked for its firmware and configuration; the configuration is
  // acknowledged once and kept. A later enumeration keeps the handle, asks nothing and announces
  // no new connection; gone, the shifter plugged in next is read afresh.
  void takenIntoUseReadAndGone() {
    TEmulatedShifterKit kit;
    QSignalSpy connected(&kit.link, &TShifterLink::connected);
    QVERIFY(kit.Open());
    QCOMPARE(connected.count(), 1);
    QCOMPARE(kit.Packets(), (TPackets{FirmwareRead, ConfigRead}));
    QCOMPARE(kit.LoadMark(), QStringLiteral("1"));

    QTRY_COMPARE(kit.LoadMark(), QStringLiteral("0"));
    QCOMPARE(kit.Packets(), (TPackets{FirmwareRead, ConfigRead, Ack}));
    QCOMPARE(kit.link.Config(), std::optional(StoredConfig(*kit.shifter)));
    QTRY_COMPARE(kit.link.FirmwareVersion(), QStringLiteral("2.1.0.3"));

    THidDevice* const device = kit.link.Device();
    kit.shifter->ClearReceived();
    kit.controller->Enumerate();
    QCOMPARE(connected.count(), 1);
    QCOMPARE(kit.link.Device(), device);
    QVERIFY(kit.Packets().empty());

    // Gone while its configuration is owed: the next one is read all the same.
    kit.link.Refresh();
    QCOMPARE(kit.LoadMark(), QStringLiteral("1"));
    kit.shifter->Unplug();
    QTRY_VERIFY(!kit.link.Device());
    QCOMPARE(kit.LoadMark(), QStringLiteral("0"));
    QVERIFY(!kit.link.CheckPresence(*kit.controller));
    kit.shifter->ClearReceived();
    kit.shifter->Plug();
    QTRY_VERIFY(kit.link.Device());
    QVERIFY(kit.link.CheckPresence(*kit.controller));
    QTRY_COMPARE(kit.LoadMark(), QStringLiteral("0"));
    QCOMPARE(kit.Packets(), (TPackets{FirmwareRead, ConfigRead, Ack}));
  }

  // The stick's range the shifter records during a calibration reaches the link, and Finish
  // needs 200 units in Y, and for an H-pattern shifter in X too.
  void calibrationRangeAndTheFinishRule_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("xRange");
    QTest::addColumn<int>("yRange");
    QTest::addColumn<bool>("finish");
    QTest::newRow("H-pattern, X short by one") << int(grid::TShifterType::HPattern) << 199 << 3995 << false;
    QTest::newRow("H-pattern, both enough") << int(grid::TShifterType::HPattern) << 200 << 200 << true;
    QTest::newRow("sequential, X unused") << int(grid::TShifterType::Sequential) << 0 << 200 << true;
    QTest::newRow("sequential, Y short") << int(grid::TShifterType::Sequential) << 3995 << 199 << false;
  }
  void calibrationRangeAndTheFinishRule() {
    QFETCH(int, type);
    QFETCH(int, xRange);
    QFETCH(int, yRange);
    QFETCH(bool, finish);
    TEmulatedShifterKit kit;
    QVERIFY(kit.Open());
    QVERIFY(kit.Settle());
    kit.shifter->SetPosition(100, 100);
    kit.shifter->ClearReceived();

    kit.link.BeginCalibration();
    QVERIFY(kit.Packets().empty());  // the shifter is told once the user has read how it goes
    kit.link.StartRecordingRange();
    QCOMPARE(kit.Packets(), (TPackets{Calibrate, PositionRead}));
    QVERIFY(kit.shifter->IsCalibrating());
    const uint16_t x = uint16_t(100 + xRange), y = uint16_t(100 + yRange);
    kit.shifter->SetPosition(x, y);
    QTRY_VERIFY(kit.link.Position().posX == x && kit.link.Position().posY == y);

    const TShifterPosReport& range = kit.link.Position();
    QCOMPARE(range.xMax - range.xMin, xRange);
    QCOMPARE(range.yMax - range.yMin, yRange);
    QCOMPARE(grid::FinishAllowed(range, grid::TShifterType(type)), finish);
  }

  // A configuration asked for during a calibration is acknowledged, which ends the position
  // reports, so they are asked for again; Finish ends the calibration, reads the shifter again
  // and ends the live report.
  void calibrationKeepsThePositionReportsUntilFinish() {
    TEmulatedShifterKit kit;
    QVERIFY(kit.Open());
    QVERIFY(kit.Settle());
    kit.link.BeginCalibration();
    kit.link.StartRecordingRange();
    QVERIFY(kit.link.Calibrating());
    kit.shifter->ClearReceived();

    kit.shifter->SetMode(EmulatedShifter::TMode::Sequential);  // the gear report tells of a new mode
    QTRY_COMPARE(kit.link.Gears(), kit.shifter->GearWord());
    QTRY_COMPARE(kit.LoadMark(), QStringLiteral("0"));
    QCOMPARE(kit.Packets(), (TPackets{Reload, ConfigRead, Ack, PositionRead}));
    QVERIFY(kit.shifter->IsReportingPosition());

    kit.shifter->ClearReceived();
    kit.link.FinishCalibration();
    QVERIFY(!kit.link.Calibrating());
    QCOMPARE(kit.Packets(), (TPackets{CalibrationDone, FirmwareRead, ConfigRead, Ack}));
    QVERIFY(!kit.shifter->IsCalibrating());
    QTRY_COMPARE(kit.LoadMark(), QStringLiteral("0"));
    QVERIFY(!kit.shifter->IsReportingPosition());
  }

  // Save: the "Shifter" write carries the configuration and its checksum, and the acknowledgement
  // follows; the shifter keeps it, and so does the link. Without a shifter nothing changes.
  void saveTheConfiguration() {
    TEmulatedShifterKit kit;
    QVERIFY(kit.Open());
    QVERIFY(kit.Settle());
    QSignalSpy ended(&kit.link, &TShifterLink::reportSelectionEnded);
    TShifterConfig c = StoredConfig(*kit.shifter);
    c.shifterType = 1;
    c.lineX1 = c.lineX2 = c.lineX3 = 0;
    c.enableLED = true;
    c.ledEffects = 0x80400005;
    c.inversionMode = 7;
    c.fadeColor = 0xAB563412;
    kit.shifter->ClearReceived();

    QVERIFY(kit.link.SendConfig(c));

    TBytes write = {20, 40, TEmulatedShifterKit::Slot, 1, 0, 0, 6, 31};
    const auto payload = c.Encode();
    write.insert(write.end(), payload.begin(), payload.end());
    write.push_back(0x68);  // the first payload byte (the type) xor 0x69
    QCOMPARE(kit.Packets(), (TPackets{write, Ack}));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(StoredConfig(*kit.shifter), c);
    QCOMPARE(kit.link.Config(), std::optional(c));

    kit.shifter->Unplug();
    QTRY_VERIFY(!kit.link.Device());
    TShifterConfig other = c;
    other.filterFactor = 1;
    QVERIFY(!kit.link.SendConfig(other));
    QCOMPARE(kit.statuses.last(), QStringLiteral("Failed to send data to device"));
    QCOMPARE(kit.link.Config(), std::optional(c));
  }
};

QTEST_GUILESS_MAIN(ShifterLinkTest)
#include "ShifterLinkTest.moc"
