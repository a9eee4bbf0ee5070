// The emulated shifter: gear reports from the simulated stick, the configuration record, the
// position reports and the calibration's range tracking.

#include <bit>

#include <gtest/gtest.h>

#include "EmulatorTestKit.h"
#include "emulator/Emulator.h"
#include "wheelbase/uLittleEndian.h"

namespace brevak {
namespace {

using namespace std::chrono_literals;
using namespace testkit;
using TMode = EmulatedShifter::TMode;

// Tests the EmulatedShifter through a read-write connection on its single interface, mixing direct
// calls that move the simulated stick or set the gear with packets written to it. Gear reports
// carry a little-endian word at byte 1 with one bit per gear, gear n at bit n-1, and 0x0400 set in
// H-pattern mode. Position reports are 64-byte replies with PositionKind and request id 241,
// carrying six little-endian words from byte 3: the stick position, then the calibrated range.
// Tests that read reports often Drain first, since earlier moves may have left gear reports
// queued.
class ShifterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend.Attach(shifter);
    connection = backend.Open(shifter->Path(EmulatedShifter::Interface), true);
    ASSERT_TRUE(connection);
  }
  // Sends op with request id id, leaving the other MakePacket arguments at 0.
  void Command(TOperation op, uint8_t id = 0) { Write(*connection, MakePacket(0, op, 0, id)); }
  // The gear word of the next report, which must be a gear report.
  int NextGearWord() {
    const std::vector<uint8_t> r = ReadOne(*connection);
    // -1 marks anything else, so a stray reply fails the comparison instead of being read as a
    // gear word.
    if (r.size() != 64 || r[0] != EmulatedShifter::GearReportId) return -1;
    return le::Get<uint16_t>(r, 1);
  }
  bool IsPositionReport(const std::vector<uint8_t>& r) const {
    return r.size() == 64 && r[0] == ReplyReportId && r[1] == EmulatedShifter::PositionKind && r[2] == 241;
  }

  std::shared_ptr<EmulatedShifter> shifter = std::make_shared<EmulatedShifter>();
  EmulatedHidBackend backend;
  std::unique_ptr<IHidConnection> connection;
};

TEST_F(ShifterTest, DefaultConfiguration) {
  const EmulatedShifter::TConfig c = shifter->Config();
  EXPECT_EQ(c[0], 0) << "H-pattern";
  // These five grid line words at bytes 1 to 9 are the ones
  // DriverWorksThroughTheGearsOfTheStoredGrid overwrites.
  EXPECT_EQ(le::Get<uint16_t>(c, 1), 835);
  EXPECT_EQ(le::Get<uint16_t>(c, 3), 1798);
  EXPECT_EQ(le::Get<uint16_t>(c, 5), 2810);
  EXPECT_EQ(le::Get<uint16_t>(c, 7), 1316);
  EXPECT_EQ(le::Get<uint16_t>(c, 9), 2633);
  EXPECT_EQ(c[16], 1) << "analog mode";
  EXPECT_EQ(c[26], 32) << "filter factor";
  EXPECT_EQ(le::Get<uint32_t>(c, 27), 0x00FFFFFFu) << "fade colour";
  EXPECT_EQ(shifter->Firmware(), (std::array<uint8_t, 4>{2, 1, 0, 3}));
}

TEST_F(ShifterTest, GearFollowsTheZonesOfTheGrid) {
  struct {
    uint16_t x, y;
    int gear;
  } const cases[] = {{100, 100, 1}, {100, 4000, 2}, {1000, 100, 3}, {2000, 4000, 6},
                     {3000, 100, 7}, {4095, 4095, 8}, {2000, 2000, 0}};
  // (2000, 2000) lies in no gear zone and reads as neutral 0.
  for (const auto& c : cases) {
    shifter->SetPosition(c.x, c.y);
    EXPECT_EQ(shifter->Gear(), c.gear) << c.x << "," << c.y;
  }
  // In sequential mode x no longer matters: the top row reads 1 and the bottom row 2, even at an x
  // that gave 7 in the H-pattern.
  shifter->SetMode(TMode::Sequential);
  shifter->SetPosition(3000, 100);
  EXPECT_EQ(shifter->Gear(), 1);
  shifter->SetPosition(100, 4000);
  EXPECT_EQ(shifter->Gear(), 2);
}

TEST_F(ShifterTest, SendsAGearReportWhenTheGearWordChanges) {
  shifter->SetGear(3);
  // Gear 3 sets bit 2 (0x0004), and the H-pattern adds 0x0400.
  EXPECT_EQ(NextGearWord(), 0x0404) << "gear 3 and the H-pattern bit";
  EXPECT_EQ(shifter->Gear(), 3);

  shifter->SetPosition(1000, 200);  // still in gear 3
  // Reports go out only when the word changes, so a move inside the same zone queues nothing.
  EXPECT_TRUE(ReadOne(*connection, 0).empty());

  shifter->SetMode(TMode::Sequential);  // the stick is in the top row: gear 1
  EXPECT_EQ(NextGearWord(), 0x0001);
  shifter->SetGear(0);
  EXPECT_EQ(NextGearWord(), 0x0000);
  shifter->SetGear(11);
  EXPECT_EQ(NextGearWord(), 0x0400) << "gear 11 shares its bit with the mode";

  // SendGearReport repeats the current word even though nothing changed.
  shifter->SendGearReport();
  EXPECT_EQ(NextGearWord(), 0x0400);
}

TEST_F(ShifterTest, ConfigurationWriteIsStoredAndSetsTheMode) {
  EmulatedShifter::TConfig config = EmulatedShifter::DefaultConfig();
  config[0] = 1;  // sequential
  le::Put<uint16_t>(config, 7, 1000);
  config[26] = 99;

  TPacket badChecksum = MakeWritePacket(6, TOperation::Write, 0, 6, config);
  // Flipping one bit at byte 8 + 31 of the packet must get the whole write rejected, leaving the
  // default config.
  badChecksum.bytes[8 + 31] ^= 1;
  Write(*connection, badChecksum);
  EXPECT_EQ(shifter->Config(), EmulatedShifter::DefaultConfig());

  ASSERT_EQ(Write(*connection, MakeWritePacket(6, TOperation::Write, 0, 6, config)), 64);
  EXPECT_EQ(shifter->Config(), config);
  // Byte 0 of the stored config sets the mode, and the mode change alone sends a gear report.
  EXPECT_EQ(shifter->Mode(), TMode::Sequential);
  EXPECT_EQ(NextGearWord(), 0x0000) << "the mode bit went out";

  Command(TOperation::FactoryReset);
  EXPECT_EQ(shifter->Config(), EmulatedShifter::DefaultConfig());
  EXPECT_EQ(shifter->Mode(), TMode::HPattern);
}

TEST_F(ShifterTest, ReloadIsCounted) {
  Command(TOperation::ShifterReload);
  Command(TOperation::ShifterReload);
  EXPECT_EQ(shifter->ReloadCount(), 2);
  EXPECT_TRUE(ReadOne(*connection, 0).empty()) << "commands get no reply";
}

TEST_F(ShifterTest, CalibrationTracksTheRangeBetweenStartAndEnd) {
  shifter->SetPosition(2000, 2000);
  shifter->SetPosition(100, 100);
  EXPECT_EQ(shifter->Range(), (EmulatedShifter::TRange{0, 4095, 0, 4095})) << "not calibrating: untouched";

  shifter->SetPosition(2000, 2000);
  // Calibrate restarts the range at the current position, so min and max both begin at 2000.
  Command(TOperation::Calibrate);
  EXPECT_TRUE(shifter->IsCalibrating());
  EXPECT_EQ(shifter->Range(), (EmulatedShifter::TRange{2000, 2000, 2000, 2000}));
  shifter->SetPosition(500, 3000);
  shifter->SetPosition(3500, 100);
  Command(TOperation::CalibrationDone);
  // Moves after CalibrationDone must leave the range alone, so (0, 4095) stays outside it.
  shifter->SetPosition(0, 4095);

  // Min x, max x, min y, max y, taken from the two moves made while calibrating.
  const EmulatedShifter::TRange range{500, 3500, 100, 3000};
  EXPECT_FALSE(shifter->IsCalibrating());
  EXPECT_EQ(shifter->Range(), range);

  // Gear reports queued by the moves are dropped so ReadUntil starts from the request.
  Drain(*connection);
  Write(*connection, MakePacket(0, TOperation::Read, 2, 241));
  const auto report = ReadUntil(*connection, [this](const auto& r) { return IsPositionReport(r); });
  ASSERT_TRUE(report);
  // The current position (0, 4095) comes first, then the range in TRange order.
  const uint16_t expected[] = {0, 4095, 500, 3500, 100, 3000};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(le::Get<uint16_t>(*report, 3 + 2 * i), expected[i]) << i;

  Command(TOperation::FactoryReset);
  EXPECT_EQ(shifter->Range(), EmulatedShifter::TRange{});
}

TEST_F(ShifterTest, PositionReportsRunUntilAcknowledged) {
  Write(*connection, MakePacket(0, TOperation::Read, 2, 241));
  // One request yields a run of position reports, not a single reply.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsPositionReport(ReadOne(*connection))) << "report " << i;
  EXPECT_TRUE(shifter->IsReportingPosition());

  shifter->SetPosition(3000, 3500);
  // ReadUntil skips reports sent before the move until one shows the new position.
  const auto moved = ReadUntil(*connection, [this](const auto& r) {
    return IsPositionReport(r) && le::Get<uint16_t>(r, 3) == 3000 && le::Get<uint16_t>(r, 5) == 3500;
  });
  EXPECT_TRUE(moved) << "the reports follow the stick";

  Write(*connection, MakePacket(6, TOperation::Ack, 0x90, 240, 0x90));
  EXPECT_TRUE(shifter->IsReportingPosition()) << "only the shifter's own request id stops them";
  Write(*connection, MakePacket(6, TOperation::Ack, 0x90, 241, 0x90));
  EXPECT_FALSE(shifter->IsReportingPosition());
  // Reports queued before the acknowledgement are discarded; then 150 ms of silence shows they
  // stopped.
  Drain(*connection);
  EXPECT_TRUE(ReadOne(*connection, 150).empty());
}


TEST_F(ShifterTest, StreamRunsWithoutARequestUntilStopped) {
  shifter->StartStreaming(1000);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(IsPositionReport(ReadOne(*connection))) << "report " << i;
  Write(*connection, MakePacket(6, TOperation::Ack, 0x90, 241, 0x90));
  EXPECT_TRUE(IsPositionReport(ReadOne(*connection))) << "an acknowledgement ends only requested reports";

  shifter->StopStreaming();
  EXPECT_FALSE(shifter->IsStreaming());
  // Reports queued before StopStreaming are discarded so the silent read checks only what follows.
  Drain(*connection);
  EXPECT_TRUE(ReadOne(*connection, 150).empty());
}

// The engaged gears of the gear reports, until `count` gears have been engaged; every change of
// gear passes through neutral.
std::vector<int> EngagedGears(IHidConnection& connection, size_t count) {
  std::vector<int> gears;
  // Starts true so the first engaged gear need not follow a neutral report.
  bool neutralSeen = true;
  while (gears.size() < count) {
    const std::vector<uint8_t> r = ReadOne(connection);
    // An empty read means a timeout, so a stalled driver shows as a short list instead of a hang.
    if (r.empty()) break;
    if (r[0] != EmulatedShifter::GearReportId) continue;
    const uint16_t word = le::Get<uint16_t>(r, 1) & 0x03FF;  // without the mode bit
    if (word == 0) {
      neutralSeen = true;
      continue;
    }
    EXPECT_TRUE(neutralSeen) << "gear " << std::countr_zero(word) + 1 << " straight after another";
    neutralSeen = false;
    // countr_zero finds the lowest set bit: 0x0004 gives 2, so gear 3.
    gears.push_back(std::countr_zero(word) + 1);
  }
  return gears;
}

TEST_F(ShifterTest, DriverWorksThroughTheGearsOfTheStoredGrid) {
  // Lines far from where they start: a driver aiming at the default zones would miss gears.
  EmulatedShifter::TConfig config = EmulatedShifter::DefaultConfig();
  // Written in order to the words at bytes 1, 3, 5, 7 and 9.
  const uint16_t lines[] = {300, 1200, 3700, 500, 3500};
  for (size_t i = 0; i < 5; ++i) le::Put<uint16_t>(config, 1 + 2 * i, lines[i]);
  shifter->SetConfig(config);
  // Drops any report SetConfig caused, so only the driver's reports are counted.
  Drain(*connection);

  shifter->StartDriving(20);
  // The driver climbs to 8, comes back down to 1 and starts up again; 16 engaged gears cover that
  // whole cycle.
  EXPECT_EQ(EngagedGears(*connection, 16), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 2}));

  shifter->StopDriving();
  EXPECT_FALSE(shifter->IsDriving());
  // In sequential mode the driver only alternates between gears 1 and 2.
  shifter->SetMode(TMode::Sequential);
  Drain(*connection);
  shifter->StartDriving(20);
  EXPECT_EQ(EngagedGears(*connection, 4), (std::vector<int>{1, 2, 1, 2}));
}

}  // namespace
}  // namespace brevak
