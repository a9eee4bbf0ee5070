// What every emulated device shares: the backend's list and watch, connections, the record of
// received reports, injected reports and the misbehaviour switches.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EmulatorTestKit.h"
#include "emulator/Emulator.h"

namespace brevak {
namespace {

using namespace std::chrono_literals;
using namespace testkit;

// Exercises the emulator layer through one EmulatedWheelBase attached to an EmulatedHidBackend:
// the fixture counts list changes through a watch, attaches the wheel, zeroes the count and opens
// a read-write connection on the command interface. Tests drive the device only through
// connections, using the kit's Write, ReadOne and Report helpers, and check the wheel's own record
// of received reports and its switches for dropping, holding, duplicating or shortening replies,
// failing writes, unplugging and refusing opens. The three packets below differ in request id, and
// replies carry that id at byte 2, which is how the tests tell replies apart.
const TPacket FirmwareRead = MakePacket(11, TOperation::Read, 0, 224, 255);
const TPacket JoystickRead = MakePacket(11, TOperation::Read, 1, 225, 1);
const TPacket WheelBaseRead = MakePacket(6, TOperation::Read, 3, 227, 0);

class DeviceTest : public ::testing::Test {
 protected:
  // The watch is set before Attach so the attach can be reported, and the count is reset
  // afterwards so each test sees only its own list changes.
  void SetUp() override {
    backend->WatchDevices([this] { ++listChanges; });
    backend->Attach(wheel);
    listChanges = 0;
    command = Open();
    ASSERT_TRUE(command);
  }
  std::unique_ptr<IHidConnection> Open(bool readWrite = true) {
    return backend->Open(wheel->Path(EmulatedWheelBase::CommandInterface), readWrite);
  }

  // Members are destroyed in reverse order, so command, declared last, goes before the backend and
  // the wheel it talks to.
  std::shared_ptr<EmulatedWheelBase> wheel = std::make_shared<EmulatedWheelBase>();
  std::atomic<int> listChanges{0};
  std::unique_ptr<EmulatedHidBackend> backend = std::make_unique<EmulatedHidBackend>();
  std::unique_ptr<IHidConnection> command;
};

// --- The backend -----------------------------------------------------------------------------

TEST_F(DeviceTest, PlugAndUnplugChangeTheListAndCallTheWatchAtOnce) {
  wheel->Unplug();
  EXPECT_EQ(listChanges, 1);
  EXPECT_TRUE(backend->EnumerateDevices().empty());
  EXPECT_EQ(Open(), nullptr);
  wheel->Unplug();
  EXPECT_EQ(listChanges, 1) << "no change, no call";

  wheel->Plug();
  EXPECT_EQ(listChanges, 2);
  // Replugging brings back both of the wheel's entries.
  EXPECT_EQ(backend->EnumerateDevices().size(), 2u);
  EXPECT_TRUE(Open());
}

TEST_F(DeviceTest, ListsEveryAttachedDeviceAndOpensOnlyKnownPaths) {
  const auto shifter = std::make_shared<EmulatedShifter>();
  const auto mouse = std::make_shared<EmulatedGenericDevice>(0x046D, 0xC077, QStringLiteral("USB Optical Mouse"));
  backend->Attach(shifter);
  backend->Attach(mouse);
  // One change per Attach, since SetUp zeroed the count.
  EXPECT_EQ(listChanges, 2);

  const std::vector<THidDeviceInfo> list = backend->EnumerateDevices();
  // The wheel's two entries come first, so the shifter and mouse sit at 2 and 3 in the order they
  // were attached.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[2].productId, 0x7000);
  EXPECT_EQ(list[2].productName, QStringLiteral("Brevak Shifter"));
  EXPECT_EQ(list[2].outputReportByteLength, 64);
  EXPECT_EQ(list[3].vendorId, 0x046D);
  EXPECT_EQ(list[3].productName, QStringLiteral("USB Optical Mouse"));
  EXPECT_EQ(backend->Open("no/such/path", false), nullptr);
}

TEST_F(DeviceTest, DevicesOutliveTheirBackendSafely) {
  // With the backend gone, plug changes must no longer reach its watch.
  backend.reset();
  wheel->Unplug();
  wheel->Plug();
  EXPECT_EQ(listChanges, 0);
  command.reset();  // the connection keeps the device, not the backend
}

// --- Connections -----------------------------------------------------------------------------

TEST_F(DeviceTest, ABlockedReadFailsAtOnceWhenTheDeviceIsUnplugged) {
  int result = 0;
  // Timeout -1 blocks; if Unplug failed to wake the reader, the join below would hang instead of
  // failing.
  std::thread reader([&] {
    std::vector<uint8_t> buffer(64);
    result = command->Read(buffer, -1);
  });
  wheel->Unplug();
  // The join also makes the thread's write to result visible here.
  reader.join();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Write(*command, FirmwareRead), -1);
  wheel->Plug();
  std::vector<uint8_t> buffer(64);
  EXPECT_EQ(command->Read(buffer, 0), -1) << "an old connection stays dead";
}

TEST_F(DeviceTest, EveryOpenConnectionGetsEachReport) {
  const auto second = Open(false);
  ASSERT_TRUE(second);
  EXPECT_EQ(wheel->OpenConnectionCount(EmulatedWheelBase::CommandInterface), 2);
  EXPECT_EQ(second->Write(Report(FirmwareRead)), -1) << "read-only";
  Write(*command, FirmwareRead);
  // One write must put the same reply in front of both connections.
  EXPECT_EQ(ReadOne(*command), ReadOne(*second));
}

TEST_F(DeviceTest, ClosingAConnectionLeavesTheOthers) {
  // Opens a second connection and closes it at once; only command should stay counted.
  Open().reset();
  EXPECT_EQ(wheel->OpenConnectionCount(EmulatedWheelBase::CommandInterface), 1);
}

TEST_F(DeviceTest, ReadCopiesWhatFitsAndTimesOutWithZero) {
  std::vector<uint8_t> small(5);
  // With nothing queued, a zero timeout returns 0 at once rather than waiting.
  EXPECT_EQ(command->Read(small, 0), 0);
  Write(*command, FirmwareRead);
  // A longer reply into a 5-byte buffer copies just the first 5 bytes and returns 5; byte 2
  // carries FirmwareRead's id 224.
  EXPECT_EQ(command->Read(small, ReadTimeoutMs), 5);
  EXPECT_EQ(small, (std::vector<uint8_t>{65, 0, 224, 1, 0}));
}

// --- What the device received ----------------------------------------------------------------

TEST_F(DeviceTest, RecordsEveryOutputReportAsWritten) {
  const std::vector<uint8_t> odd = {20, 3, 1};  // not a packet: recorded all the same
  Write(*command, FirmwareRead);
  command->Write(odd);
  Write(*command, MakePacket(6, TOperation::Ack, 0x90, 224, 0x90));

  const std::vector<TReceivedReport> received = wheel->Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].bytes, Report(FirmwareRead));
  EXPECT_EQ(received[1].bytes, odd);
  EXPECT_EQ(received[0].interfaceNumber, EmulatedWheelBase::CommandInterface);
  EXPECT_LT(received[0].sequence, received[1].sequence);
  EXPECT_LE(received[0].time, received[1].time);
  // Only the Ack packet's id lands in AcknowledgedIds; the read and the odd report add none.
  EXPECT_EQ(wheel->AcknowledgedIds(), std::vector<uint8_t>{224});

  wheel->ClearReceived();
  EXPECT_EQ(wheel->ReceivedCount(), 0u);
  // ClearReceived empties the record but does not restart the sequence, so the next report numbers
  // above the cleared ones.
  Write(*command, FirmwareRead);
  EXPECT_GT(wheel->Received().at(0).sequence, received[2].sequence);
}

TEST_F(DeviceTest, WaitForReceivedWakesWhenTheReportsArrive) {
  std::thread writer([this] {
    for (int i = 0; i < 3; ++i) Write(*command, MakePacket(6, TOperation::Centre));
  });
  // Waits until three reports are recorded or 5 seconds pass, so it holds whether the writer runs
  // ahead or behind.
  EXPECT_TRUE(wheel->WaitForReceived(3, 5s));
  writer.join();
  // A zero wait checks the count once: with three recorded, asking for four fails at once.
  EXPECT_FALSE(wheel->WaitForReceived(4, 0ms));
}

TEST_F(DeviceTest, InjectedReportsArriveAsGiven) {
  const std::vector<uint8_t> report = {1, 2, 3};
  wheel->InjectInputReport(EmulatedWheelBase::CommandInterface, report);
  EXPECT_EQ(ReadOne(*command), report);

  // Both garbage reports use length 20 and seed 7, so they must be byte-identical, each led by the
  // given report id.
  wheel->InjectGarbageReport(EmulatedWheelBase::CommandInterface, ReplyReportId, 20, 7);
  wheel->InjectGarbageReport(EmulatedWheelBase::CommandInterface, ReplyReportId, 20, 7);
  const std::vector<uint8_t> garbage = ReadOne(*command);
  ASSERT_EQ(garbage.size(), 20u);
  EXPECT_EQ(garbage[0], ReplyReportId);
  EXPECT_EQ(ReadOne(*command), garbage) << "the same seed gives the same bytes";
}

// --- Misbehaviour ----------------------------------------------------------------------------

TEST_F(DeviceTest, DropNextReplies) {
  // One reply is dropped, so the first reply read belongs to JoystickRead.
  wheel->DropNextReplies(1);
  Write(*command, FirmwareRead);
  Write(*command, JoystickRead);
  const std::vector<uint8_t> reply = ReadOne(*command);
  ASSERT_GE(reply.size(), 3u);
  EXPECT_EQ(reply[2], 225) << "the first reply was dropped";
}

TEST_F(DeviceTest, HeldRepliesComeLateInTheirOrder) {
  // The first two replies are kept back; the third goes out at once, and release sends the held
  // ones in write order.
  wheel->HoldNextReplies(2);
  Write(*command, FirmwareRead);
  Write(*command, JoystickRead);
  Write(*command, WheelBaseRead);
  EXPECT_EQ(ReadOne(*command).at(2), 227) << "the third reply is not held";
  wheel->ReleaseHeldReplies();
  EXPECT_EQ(ReadOne(*command).at(2), 224);
  EXPECT_EQ(ReadOne(*command).at(2), 225);
}

TEST_F(DeviceTest, DuplicateReplies) {
  // Each reply is queued twice, so two reads return the same bytes.
  wheel->SetDuplicateReplies(true);
  Write(*command, FirmwareRead);
  const std::vector<uint8_t> first = ReadOne(*command);
  EXPECT_EQ(first.at(2), 224);
  EXPECT_EQ(ReadOne(*command), first);
}

TEST_F(DeviceTest, ShortReplies) {
  // Replies are cut to their three echoed header bytes plus 2 data bytes, here the first two bytes
  // of the wheel's Object(3, 6).
  wheel->SetShortReplies(2);
  Write(*command, WheelBaseRead);
  const std::vector<uint8_t> object = wheel->Object(3, 6);
  EXPECT_EQ(ReadOne(*command), (std::vector<uint8_t>{65, 3, 227, object[0], object[1]}));

  // nullopt switches shortening off again, giving the full 64-byte reply.
  wheel->SetShortReplies(std::nullopt);
  Write(*command, WheelBaseRead);
  EXPECT_EQ(ReadOne(*command).size(), 64u);
}

TEST_F(DeviceTest, UnplugsAfterTheGivenWrites) {
  // The unplug happens right after the second write is recorded, so that write still succeeds and
  // only the third fails.
  wheel->UnplugAfterReceiving(2);
  EXPECT_GT(Write(*command, FirmwareRead), 0);
  EXPECT_TRUE(wheel->IsPlugged());
  EXPECT_GT(Write(*command, FirmwareRead), 0);
  EXPECT_FALSE(wheel->IsPlugged());
  EXPECT_EQ(Write(*command, FirmwareRead), -1);
  EXPECT_EQ(wheel->ReceivedCount(), 2u);
}

TEST_F(DeviceTest, FailedWritesReachNothing) {
  // A failed write returns -1 and is neither recorded nor answered.
  wheel->SetFailWrites(true);
  EXPECT_EQ(Write(*command, FirmwareRead), -1);
  EXPECT_EQ(wheel->ReceivedCount(), 0u);
  EXPECT_TRUE(ReadOne(*command, 0).empty());
  wheel->SetFailWrites(false);
  // Once writes work again, a full report write returns its 64 bytes.
  EXPECT_EQ(Write(*command, FirmwareRead), 64);
}

TEST_F(DeviceTest, VanishAndComeBack) {
  // Vanish unplugs at once and plans a return after the given time; the hour keeps the wheel away
  // during the first checks.
  wheel->Vanish(1h);
  EXPECT_FALSE(wheel->IsPlugged());
  EXPECT_EQ(listChanges, 1);
  EXPECT_TRUE(backend->EnumerateDevices().empty());
  std::vector<uint8_t> buffer(64);
  EXPECT_EQ(command->Read(buffer, 0), -1);

  wheel->Vanish(10ms);  // still away: only the return is rescheduled
  EXPECT_EQ(listChanges, 1);
  ASSERT_TRUE(wheel->WaitUntilPlugged(5s));
  // The connection opened before vanishing stays dead, so a new one is needed.
  command = Open();
  ASSERT_TRUE(command);
  Write(*command, FirmwareRead);
  EXPECT_EQ(ReadOne(*command).at(2), 224);
}

TEST_F(DeviceTest, RefuseReadWriteOnTheCommandInterface) {
  // The refusal applies only to read-write opens; read-only opens still succeed.
  wheel->SetRefuseReadWrite(true);
  EXPECT_EQ(Open(true), nullptr);
  EXPECT_TRUE(Open(false));
  wheel->SetRefuseReadWrite(false);
  EXPECT_TRUE(Open(true));
}

TEST_F(DeviceTest, MisbehaviourLeavesStreamedReportsAlone) {
  // Dropping and shortening would change every reply, yet the streamed report must still arrive
  // whole with StatisticsRequestId at byte 2.
  wheel->DropNextReplies(100);
  wheel->SetShortReplies(0);
  wheel->SetStreamContent(false, true);
  wheel->StartStreaming(1000);
  const std::vector<uint8_t> report = ReadOne(*command);
  EXPECT_EQ(report.size(), 64u);
  EXPECT_EQ(report.at(2), EmulatedWheelBase::StatisticsRequestId);
}

}  // namespace
}  // namespace brevak
