// The emulated wheel base: writes, profile load and save, restart, the data interface and the
// live stream, driven through the backend interface as the program drives it.

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "EmulatorTestKit.h"
#include "emulator/Emulator.h"
#include "wheelbase/uLittleEndian.h"

namespace brevak {
namespace {

using namespace std::chrono_literals;
using namespace testkit;

// Fixture: one emulated wheel base attached to a fresh emulated backend, with its command
// interface opened read-write, so each test starts with a single live connection and a list-change
// counter at zero.
class WheelBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The watch is set up before the attach so it hears any change the attach reports; the counter
    // is zeroed just after, so tests count only the changes they cause.
    backend.WatchDevices([this] { ++listChanges; });
    backend.Attach(wheel);
    listChanges = 0;
    // Passing true asks for read-write access; the data-interface test shows that an interface can
    // refuse such an open and return null.
    command = backend.Open(wheel->Path(EmulatedWheelBase::CommandInterface), true);
    // A fatal failure in SetUp skips the test body, so tests use `command` without checking it
    // again.
    ASSERT_TRUE(command);
  }

  // The payload of the reply to a read of `type` in `slot`.
  std::vector<uint8_t> ReadObject(uint8_t type, uint8_t slot, uint8_t id = 200) {
    // The reply is matched to this request by the type echoed at byte 1 and the request id at byte
    // 2; the object's payload starts at byte 3.
    Write(*command, MakePacket(slot, TOperation::Read, type, id));
    const std::vector<uint8_t> reply = ReadOne(*command);
    const size_t size = EmulatedWheelBase::ObjectSize(type);
    // A short reply, or one for another type or id, gives an empty vector rather than a partial
    // payload. For type 3 (50 bytes) the reply must hold at least 53 bytes.
    if (reply.size() < 3 + size || reply[1] != type || reply[2] != id) return {};
    // Payload bytes 3 to 3 + size, e.g. bytes 3..52 for a 50-byte object.
    return {reply.begin() + 3, reply.begin() + 3 + long(size)};
  }

  // Bytes step by 7 from `seed` and wrap modulo 256: seed 0x31 gives 0x31, 0x38, 0x3F, and so on.
  // Seeds 1 and 2 differ in every byte, so two patterns never compare equal.
  static std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
    return bytes;
  }

  std::shared_ptr<EmulatedWheelBase> wheel = std::make_shared<EmulatedWheelBase>();
  std::atomic<int> listChanges{0};  // before the backend: outlives the watch that counts
  EmulatedHidBackend backend;
  // Declared after the backend, so it is destroyed before the backend it was opened on.
  std::unique_ptr<IHidConnection> command;
};

// Reads the little-endian uint16 at byte offset 8 of a type-3 object.
uint16_t SteeringAngle(const std::vector<uint8_t>& wheelBase) { return le::Get<uint16_t>(wheelBase, 8); }

// --- Writes ----------------------------------------------------------------------------------

struct TWriteCase {
  const char* name;
  // `typeByte` and `index` go into the write packet; `objectType` is the object the write lands in
  // and is read back as. The two need not match.
  uint8_t typeByte, index, objectType;
};

class WheelBaseWriteTest : public WheelBaseTest, public ::testing::WithParamInterface<TWriteCase> {};

// The write changes only the working copy of slot 8. The saved copy keeps its old bytes.
TEST_P(WheelBaseWriteTest, WriteThenReadReturnsTheWrittenBytes) {
  const TWriteCase& c = GetParam();
  const std::vector<uint8_t> payload = Pattern(EmulatedWheelBase::ObjectSize(c.objectType), 0x31);
  // Snapshot of the saved copy, taken before the write.
  const std::vector<uint8_t> savedBefore = wheel->Object(c.objectType, 8, EmulatedWheelBase::TCopy::Saved);

  // Only checks that the connection took the report; the device itself never answers a write.
  ASSERT_GT(Write(*command, MakeWritePacket(8, TOperation::Write, c.typeByte, c.index, payload)), 0);

  EXPECT_EQ(ReadObject(c.objectType, 8), payload);
  EXPECT_EQ(wheel->Object(c.objectType, 8, EmulatedWheelBase::TCopy::Saved), savedBefore) << "a write is not a save";
  // Two packets reach the device: the write and the read sent by ReadObject.
  EXPECT_EQ(wheel->ReceivedCount(), 2u);
}

// The GeneralConfig case is written with type byte 0 and index 5 but read back as object 6. The
// lambda turns each case's name into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Writes, WheelBaseWriteTest,
                         ::testing::Values(TWriteCase{"Wheelbase", 3, 0, 3}, TWriteCase{"UserEffect", 5, 3, 5},
                                           TWriteCase{"Joystick", 1, 1, 1}, TWriteCase{"Motor", 2, 2, 2},
                                           TWriteCase{"GeneralConfig", 0, 5, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every bad write is still taken whole by the connection and counted by the device, yet it changes
// nothing and gets no reply.
TEST_F(WheelBaseTest, MalformedWritesAreRecordedButIgnored) {
  const std::vector<uint8_t> before = wheel->Object(3, 8);
  const std::vector<uint8_t> payload = Pattern(50, 0x42);

  TPacket badChecksum = MakeWritePacket(8, TOperation::Write, 3, 0, payload);
  // Byte 8 + 50 is the one right after a 50-byte payload that starts at byte 8. XOR with 0xFF
  // changes it whatever its value.
  badChecksum.bytes[8 + 50] ^= 0xFF;
  // 49 bytes, one fewer than the 50 that object 3 takes.
  const TPacket shortPayload = MakeWritePacket(8, TOperation::Write, 3, 0, std::span(payload).first(49));
  // Index 9 where the valid wheel-base write uses index 0.
  const TPacket unknownIndex = MakeWritePacket(8, TOperation::Write, 3, 9, payload);
  // Slot 12 lies past the slots 6 to 11 that the other tests use.
  const TPacket noSuchSlot = MakeWritePacket(12, TOperation::Write, 3, 0, payload);
  for (const TPacket& packet : {badChecksum, shortPayload, unknownIndex, noSuchSlot})
    ASSERT_EQ(Write(*command, packet), 64);

  EXPECT_EQ(wheel->Object(3, 8), before);
  // All four are counted even though all four are ignored.
  EXPECT_EQ(wheel->ReceivedCount(), 4u);
  // A timeout of 0 polls once without waiting.
  EXPECT_TRUE(ReadOne(*command, 0).empty()) << "writes get no reply";
}

// ReadOne returns the first queued report, so getting the reply to id 203 shows that the two
// earlier reads queued nothing.
TEST_F(WheelBaseTest, ReadsOfUnknownObjectsGetNoReply) {
  Write(*command, MakePacket(8, TOperation::Read, 7, 201));
  Write(*command, MakePacket(11, TOperation::Read, 3, 202));  // a profile object outside the profiles
  // The same slot and type as the firmware read in the request-table tests, which does get an
  // answer.
  Write(*command, MakePacket(11, TOperation::Read, 0, 203));
  const std::vector<uint8_t> reply = ReadOne(*command);
  ASSERT_GE(reply.size(), 3u);
  EXPECT_EQ(reply[2], 203);
}

// --- Profiles, save, load, restart ------------------------------------------------------------

TEST_F(WheelBaseTest, ProfileSlotsStartWithDifferentSteeringAngles) {
  std::vector<uint16_t> angles;
  // Reads slots 6 to 10 in order, so the expected list is in slot order.
  for (uint8_t slot = 6; slot <= 10; ++slot) angles.push_back(SteeringAngle(ReadObject(3, slot)));
  EXPECT_EQ(angles, (std::vector<uint16_t>{900, 540, 1080, 720, 360}));
}

// Each slot has a working copy and a saved copy. Load copies saved into working and makes the slot
// active; save copies working into saved.
TEST_F(WheelBaseTest, LoadRestoresTheSavedCopyAndSaveKeepsTheWorkingOne) {
  const std::vector<uint8_t> original = wheel->Object(3, 7);
  const std::vector<uint8_t> edited = Pattern(50, 1);
  // This edit is never saved, so the load that follows must undo it.
  Write(*command, MakeWritePacket(7, TOperation::Write, 3, 0, edited));

  Write(*command, MakePacket(7, TOperation::LoadProfile, 0, 254, 255));
  EXPECT_EQ(ReadObject(3, 7), original);
  // Loading also makes slot 7 the active slot.
  EXPECT_EQ(wheel->ActiveSlot(), 7);

  Write(*command, MakeWritePacket(7, TOperation::Write, 3, 0, edited));
  Write(*command, MakePacket(7, TOperation::SaveProfile, 0, 254, 255));
  // This edit comes after the save. The next load must drop it and restore `edited`, not
  // `original` and not this one.
  Write(*command, MakeWritePacket(7, TOperation::Write, 3, 0, Pattern(50, 2)));
  Write(*command, MakePacket(7, TOperation::LoadProfile, 0, 254, 255));
  EXPECT_EQ(ReadObject(3, 7), edited);
  // Slot 6 was never written, so its working and saved copies still agree.
  EXPECT_EQ(wheel->Object(3, 6), wheel->Object(3, 6, EmulatedWheelBase::TCopy::Saved)) << "other slots untouched";
}

// The slot-6 objects (joystick, motor, general) are saved and loaded through slot 11. A save
// through a profile slot leaves them alone.
TEST_F(WheelBaseTest, HardwareSlotSavesAndLoadsJoystickMotorAndGeneral) {
  const std::vector<uint8_t> motor = Pattern(30, 5);
  // Motor is type byte 2, index 2, 30 bytes, matching the motor record size in the request table.
  Write(*command, MakeWritePacket(6, TOperation::Write, 2, 2, motor));
  Write(*command, MakePacket(7, TOperation::SaveProfile, 0, 254, 255));  // a profile save leaves it
  EXPECT_NE(wheel->Object(2, 6, EmulatedWheelBase::TCopy::Saved), motor);
  Write(*command, MakePacket(11, TOperation::SaveProfile, 0, 254, 255));
  EXPECT_EQ(wheel->Object(2, 6, EmulatedWheelBase::TCopy::Saved), motor);

  // An unsaved 6-byte general-config edit. The slot-11 load must revert object 6 to its saved
  // copy.
  Write(*command, MakeWritePacket(6, TOperation::Write, 0, 5, Pattern(6, 9)));
  Write(*command, MakePacket(11, TOperation::LoadProfile, 0, 254, 255));
  EXPECT_EQ(wheel->Object(6), wheel->Object(6, 6, EmulatedWheelBase::TCopy::Saved));
}

TEST_F(WheelBaseTest, RestartVanishesAndComesBackWithTheSavedSettings) {
  wheel->SetRestartDelay(1h);  // stays away while it is looked at
  const std::vector<uint8_t> saved = wheel->Object(3, 6);
  // An unsaved edit to slot 6. The restart must come back without it.
  Write(*command, MakeWritePacket(6, TOperation::Write, 3, 0, Pattern(50, 3)));

  // The restart packet itself is still taken in full before the device goes away.
  ASSERT_EQ(Write(*command, MakePacket(6, TOperation::Restart)), 64);
  EXPECT_EQ(listChanges, 1) << "the watch hears of the unplug at once";
  EXPECT_FALSE(wheel->IsPlugged());
  EXPECT_TRUE(backend.EnumerateDevices().empty());
  std::vector<uint8_t> buffer(64);
  // A read on the old connection fails with -1 rather than returning 0 or data.
  EXPECT_EQ(command->Read(buffer, ReadTimeoutMs), -1);

  // Plugged by hand, since the one-hour delay would otherwise keep the device away.
  wheel->Plug();
  EXPECT_EQ(command->Read(buffer, 0), -1) << "a connection from before the restart stays dead";
  // Once the device is back, only a fresh connection works.
  command = backend.Open(wheel->Path(0), true);
  ASSERT_TRUE(command);
  // The unsaved edit was lost. The restart came back with the saved copy.
  EXPECT_EQ(ReadObject(3, 6), saved);

  // With a short delay the device plugs itself back in, with no call to Plug.
  wheel->SetRestartDelay(10ms);
  Write(*command, MakePacket(6, TOperation::Restart));
  EXPECT_EQ(command->Read(buffer, ReadTimeoutMs), -1);
  // Bounded wait: false if the device is still away after 5 s.
  EXPECT_TRUE(wheel->WaitUntilPlugged(5s)) << "back on its own";
}

TEST_F(WheelBaseTest, CentreAndCalibrateMoveTheSimulatedWheel) {
  // Any non-zero position will do; Centre must bring it back to 0.
  wheel->SetWheelPosition(42000);
  Write(*command, MakePacket(6, TOperation::Centre));
  EXPECT_EQ(wheel->WheelPosition(), 0);
  // Centring alone leaves the calibration flag unset.
  EXPECT_FALSE(wheel->IsCalibrated());
  Write(*command, MakePacket(6, TOperation::Calibrate));
  EXPECT_TRUE(wheel->IsCalibrated());
  EXPECT_TRUE(ReadOne(*command, 0).empty()) << "commands get no reply";
}

TEST_F(WheelBaseTest, AcknowledgementsAreRecorded) {
  Write(*command, MakePacket(6, TOperation::Ack, 0x90, 227, 0x90));
  Write(*command, MakePacket(6, TOperation::Ack, 0x90, 228, 0x90));
  // Ids are kept in the order the acknowledgements arrived.
  EXPECT_EQ(wheel->AcknowledgedIds(), (std::vector<uint8_t>{227, 228}));
}

// --- The data interface ----------------------------------------------------------------------

TEST_F(WheelBaseTest, ListsTwoInterfacesOfTheWheelBase) {
  // One physical device shows up as two entries with the same vendor, product and name.
  const std::vector<THidDeviceInfo> list = backend.EnumerateDevices();
  ASSERT_EQ(list.size(), 2u);
  for (const THidDeviceInfo& info : list) {
    EXPECT_EQ(info.vendorId, 0x6699);
    EXPECT_EQ(info.productId, 0x6000);
    EXPECT_EQ(info.productName, QStringLiteral("Brevak Wheel Base"));
  }
  // Interface 0 takes 64-byte output reports; interface 1 takes some other length.
  EXPECT_EQ(list[0].interfaceNumber, 0);
  EXPECT_EQ(list[0].outputReportByteLength, 64);
  EXPECT_EQ(list[1].interfaceNumber, 1);
  EXPECT_NE(list[1].outputReportByteLength, 64);
  // Distinct paths, so each interface can be opened on its own.
  EXPECT_NE(list[0].path, list[1].path);
}

// The data interface opens read-only, refuses writes, and carries replies in a layout shifted by
// one lead byte.
TEST_F(WheelBaseTest, DataInterfaceRefusesReadWriteAndLeadsWithOneByte) {
  const std::string path = wheel->Path(EmulatedWheelBase::DataInterface);
  // A read-write open of the data interface gives null rather than a connection.
  EXPECT_EQ(backend.Open(path, true), nullptr);
  const auto data = backend.Open(path, false);
  ASSERT_TRUE(data);
  // Report() pads the packet to 64 bytes, the same as a command-interface write.
  EXPECT_EQ(data->Write(Report(MakePacket(6, TOperation::Centre))), -1);

  // From here on, replies go to the data interface instead of the command interface.
  wheel->SetReplyInterface(EmulatedWheelBase::DataInterface);
  Write(*command, MakePacket(6, TOperation::Read, 3, 227));
  // Layout: report id, lead byte, type, request id, then the payload at bytes 4..53. On the
  // command interface each of these sits one byte earlier.
  const std::vector<uint8_t> reply = ReadOne(*data);
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(reply[0], EmulatedWheelBase::DataInterfaceReportId);
  EXPECT_EQ(reply[1], EmulatedWheelBase::DataInterfaceLeadByte);
  EXPECT_EQ(reply[2], 3);
  EXPECT_EQ(reply[3], 227);
  // The request named slot 6, so the 50 bytes must equal slot 6's wheel-base object.
  EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 4, reply.begin() + 54), wheel->Object(3, 6));
  EXPECT_TRUE(ReadOne(*command, 0).empty()) << "the reply went to the data interface only";
}

// --- Streaming -------------------------------------------------------------------------------

TEST_F(WheelBaseTest, StreamsJoystickReportsAndEveryStatisticsType) {
  wheel->StartStreaming(EmulatedWheelBase::MaxStreamRate);
  std::set<uint8_t> statisticsTypes, biquadFilters;
  std::set<int32_t> xValues;
  // Returns true once five statistics types, four filter indices within type 176, and more than
  // ten distinct x values have all been seen.
  const auto seenEverything = [&](const std::vector<uint8_t>& r) {
    // Report id 1 carries the joystick x as a little-endian int32 at byte 5, within ±100000.
    if (r[0] == 1) {
      const int32_t x = le::Get<int32_t>(r, 5);
      EXPECT_GE(x, -100000);
      EXPECT_LE(x, 100000);
      xValues.insert(x);
    } else if (r[0] == ReplyReportId) {
      EXPECT_EQ(r[2], EmulatedWheelBase::StatisticsRequestId);
      statisticsTypes.insert(r[1]);
      // Type 176 carries a filter index at byte 3; indices 0 to 3 are expected.
      if (r[1] == 176) biquadFilters.insert(r[3]);
      if (r[1] == 160) {
        EXPECT_EQ(le::Get<int32_t>(r, 3 + 32), 4000) << "CPR of the default 1000 PPR";
      }
      if (r[1] == 161) {
        EXPECT_EQ(le::Get<uint16_t>(r, 4), 16800) << "the motor's PWM frequency";
      }
    }
    return statisticsTypes.size() == 5 && biquadFilters.size() == 4 && xValues.size() > 10;
  };
  // Returns nullopt on a read time-out or after the guard deadline, so this fails rather than
  // hangs.
  EXPECT_TRUE(ReadUntil(*command, seenEverything));
  EXPECT_EQ(statisticsTypes, (std::set<uint8_t>{160, 161, 175, 176, 254}));
  EXPECT_EQ(biquadFilters, (std::set<uint8_t>{0, 1, 2, 3}));

  wheel->StopStreaming();
  // Reports already queued before the stop are dropped. After that, none may arrive within 100 ms.
  Drain(*command);
  EXPECT_TRUE(ReadOne(*command, 100).empty());
}

// Statistics sent to the data interface take its one-byte shift: type at byte 2, request id at
// byte 3.
TEST_F(WheelBaseTest, StatisticsCanStreamOnTheDataInterface) {
  const auto data = backend.Open(wheel->Path(EmulatedWheelBase::DataInterface), false);
  ASSERT_TRUE(data);
  wheel->SetStatisticsInterface(EmulatedWheelBase::DataInterface);
  // Joystick reports off, statistics on, the same argument order as SetStreamContent(true, false)
  // giving only joystick reports in the bridge test.
  wheel->SetStreamContent(false, true);
  wheel->StartStreaming(500);

  std::set<uint8_t> types;
  // Ten consecutive reports are expected to include all five types.
  for (int i = 0; i < 10; ++i) {
    const std::vector<uint8_t> r = ReadOne(*data);
    ASSERT_EQ(r.size(), 64u);
    EXPECT_EQ(r[0], EmulatedWheelBase::DataInterfaceReportId);
    EXPECT_EQ(r[1], EmulatedWheelBase::DataInterfaceLeadByte);
    EXPECT_EQ(r[3], EmulatedWheelBase::StatisticsRequestId);
    types.insert(r[2]);
  }
  EXPECT_EQ(types, (std::set<uint8_t>{160, 161, 175, 176, 254}));
  wheel->StopStreaming();
  // The command interface must have nothing queued, because joystick reports are off and
  // statistics go elsewhere.
  Drain(*command);
  EXPECT_TRUE(ReadOne(*command, 0).empty()) << "no joystick reports were asked for";
}

TEST_F(WheelBaseTest, StatisticsFollowTheLoadedProfile) {
  std::vector<uint8_t> config = wheel->Object(3, 8);
  le::Put<uint16_t>(config, 14, 321);  // overall filter cut-off
  // The test loads slot 8 after SetObject and expects the statistics to reflect the value after
  // that load.
  wheel->SetObject(3, config, 8);
  Write(*command, MakePacket(8, TOperation::LoadProfile, 0, 254, 255));
  wheel->SetStreamContent(false, true);
  wheel->StartStreaming(1000);

  // Waits for type 176 with filter index 0, the overall filter set above.
  const auto overall = ReadUntil(*command, [](const std::vector<uint8_t>& r) { return r[1] == 176 && r[3] == 0; });
  ASSERT_TRUE(overall);
  // The uint16 321 comes back as the float 321.0 at byte 28 (payload offset 25 plus the 3-byte
  // header).
  EXPECT_FLOAT_EQ(le::Get<float>(*overall, 3 + 25), 321.0f);
}

}  // namespace
}  // namespace brevak
