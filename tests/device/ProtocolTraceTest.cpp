// The protocol trace: what the recorder writes reads back as the same reports, whichever threads
// recorded them; the tracing backend records what really crossed a connection; a bad trace is
// refused or its bad lines named; a replay hands the input reports to the emulated devices.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "device/uProtocolTrace.h"
#include "device/uTracingHidBackend.h"
#include "emulator/EmulatedTraceReplay.h"
#include "emulator/Emulator.h"
#include "emulator/EmulatorTestKit.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

using TBytes = std::vector<uint8_t>;

// A trace device is vendor, product and interface; these two differ only in the interface, so
// records of one device cannot be taken for the other's.
const TTraceDevice WheelCommand{0x6699, 0x6000, EmulatedWheelBase::CommandInterface};
const TTraceDevice WheelData{0x6699, 0x6000, EmulatedWheelBase::DataInterface};

// Returns the whole file, or empty when it cannot be opened, so a missing trace fails the content
// checks instead of ending the test.
QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ProtocolTraceTest, ReportsRecordedOnSeveralThreadsReadBackAsTheyWereRecorded) {
  QTemporaryDir dir;
  const QString path = dir.filePath("trace.txt");
  // Each thread records its own device's reports; every byte value and every length up to 64.
  const std::vector<TTraceDevice> devices = {WheelCommand, WheelData, {0x6699, 0x7000, -1}};
  // Kept by thread index: each thread's own order can be compared exactly, while across threads
  // only the time order is checked.
  std::map<int, std::vector<TTraceRecord>> sent;  // by thread
  // With 300 reports per thread and lengths n % 64 + 1, each length from 1 to 64 is recorded at
  // least four times on every thread.
  constexpr int PerThread = 300;
  {
    TProtocolTrace trace;
    trace.Record(WheelCommand, TTraceDirection::In, TBytes{1});  // before the start: not written
    trace.Start(path, "Brevak Configuration 1.0.0.0");
    std::vector<std::jthread> threads;
    for (int t = 0; t < int(devices.size()); ++t) {
      for (int n = 0; n < PerThread; ++n) {
        TTraceRecord record;
        // The direction cycles In, Out, OutFailed with n % 3, so all three kinds are written and
        // parsed back.
        record.direction = std::array{TTraceDirection::In, TTraceDirection::Out, TTraceDirection::OutFailed}[n % 3];
        record.device = devices[size_t(t)];
        // The byte value wraps modulo 256 and differs by thread: for n = 1, b = 2 and t = 1 it is
        // 7 + 26 + 1 = 34.
        for (int b = 0; b <= n % 64; ++b) record.bytes.push_back(uint8_t(n * 7 + b * 13 + t));
        sent[t].push_back(record);
      }
      // Each thread holds a reference to its own vector. std::map keeps references valid when
      // later keys are added, so sent[t + 1] can be made while thread t is still reading sent[t].
      threads.emplace_back([&trace, &records = sent[t]] {
        for (const TTraceRecord& r : records) trace.Record(r.device, r.direction, r.bytes);
      });
    }
    // Destroying the jthreads joins them, so every Record call has returned before Stop is called.
    threads.clear();
    // Stop returns the number of reports written: 3 × 300 = 900. The records made before Start and
    // after Stop are not counted.
    EXPECT_EQ(trace.Stop(), uint64_t(devices.size() * PerThread));
    trace.Record(WheelCommand, TTraceDirection::In, TBytes{1});  // after the stop: not written
  }

  const QByteArray text = ContentOf(path);
  // The header is two CRLF-ended remark lines: the format number, then the program text given to
  // Start.
  EXPECT_TRUE(text.startsWith("# Brevak Configuration protocol trace, format 1\r\n# program: Brevak Configuration 1.0.0.0\r\n"));
  EXPECT_TRUE(text.endsWith(QByteArray("# stopped: ") + QByteArray::number(devices.size() * PerThread) + " reports\r\n"));
  const TTraceContent read = ReadProtocolTrace(path);
  EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join('\n').toStdString();
  ASSERT_EQ(read.records.size(), devices.size() * PerThread);
  std::map<int, std::vector<TTraceRecord>> received;
  int64_t previousTime = 0;
  for (const TTraceRecord& record : read.records) {
    EXPECT_GE(record.timeUs, previousTime);  // one line at a time: the file is in time order
    previousTime = record.timeUs;
    // Each thread used its own device, so the device of a record tells which thread recorded it.
    const auto t = int(std::find(devices.begin(), devices.end(), record.device) - devices.begin());
    TTraceRecord withoutTime = record;
    // The time is set by the trace when it records, so it is cleared before comparing with what
    // was sent.
    withoutTime.timeUs = 0;
    received[t].push_back(withoutTime);
  }
  // Each thread's records come back complete and in the order it recorded them, with the same
  // direction, device and bytes.
  EXPECT_EQ(received, sent);
}

// A trace file that can't be written is told, with its name; the program carries on.
TEST(ProtocolTraceTest, AFileThatCannotBeWrittenIsTold) {
  QTemporaryDir dir;
  // The folder does not exist, so the file cannot be opened for writing.
  const QString path = dir.filePath("no such folder/trace.txt");
  QString error;  // set on the logger's worker, which has ended when the trace has
  {
    // The callback gets the file name and a reason; only the first reason given for this path is
    // kept.
    TProtocolTrace trace([&](const QString& fileName, const QString& why) {
      if (fileName == path && error.isEmpty()) error = why;
    });
    trace.Start(path, "test");
    trace.Record(WheelCommand, TTraceDirection::In, TBytes{1});
    // Stop still counts the one report recorded although nothing could be written.
    EXPECT_EQ(trace.Stop(), 1u);
  }
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

struct TTraceRoomCase {
  const char* name;
  int64_t freeSpace;
  int64_t maxFileBytes;
  QString why;
};

class TraceRoomTest : public ::testing::TestWithParam<TTraceRoomCase> {};

// A trace nobody switches off ends before it fills the disk: every complete line stays, a last
// remark says why, its owner is told once, and the free space is looked up on the writer's thread,
// never on the thread that records.
TEST_P(TraceRoomTest, EndsWithARemarkAndKeepsEveryLineBefore) {
  QTemporaryDir dir;
  const QString path = dir.filePath("trace.txt");
  std::mutex lock;
  // File name, reason and report count each time the trace ends itself; guarded by the lock
  // because the callbacks run on the writer's thread.
  std::vector<std::tuple<QString, QString, uint64_t>> stopped;
  std::set<std::thread::id> askedOn;
  {
    // In order: no write error callback, the callback for a trace that ends itself, limits of
    // maxFileBytes for the file and 500 MB of free disk, and the free space query.
    TProtocolTrace trace(
        {},
        [&](const QString& fileName, const QString& why, uint64_t reports) {
          std::lock_guard hold(lock);
          stopped.emplace_back(fileName, why, reports);
        },
        TDiskLimits{GetParam().maxFileBytes, int64_t(500) << 20},
        [&](const QString& fileName) {
          std::lock_guard hold(lock);
          EXPECT_EQ(fileName, path);
          askedOn.insert(std::this_thread::get_id());
          return GetParam().freeSpace;
        });
    trace.Start(path, "test");
    // One hundred 64-byte reports, each filled with its own index, so a line read back can be
    // matched to its place.
    for (int i = 0; i < 100; ++i) trace.Record(WheelCommand, TTraceDirection::In, TBytes(64, uint8_t(i)));
    trace.Stop();
  }
  // The callback comes exactly once, although the limit and the later Stop both end the trace.
  ASSERT_EQ(stopped.size(), 1u);
  const auto& [fileName, why, reports] = stopped.front();
  EXPECT_EQ(fileName, path);
  EXPECT_EQ(why, GetParam().why);
  // The free space query never ran on this thread, which is the one that records.
  EXPECT_FALSE(askedOn.contains(std::this_thread::get_id()));

  const QByteArray text = ContentOf(path);
  EXPECT_TRUE(text.startsWith("# Brevak Configuration protocol trace, format 1\r\n"));
  // The closing remark carries the count and, after a semicolon, the reason.
  const QByteArray last = "# stopped: " + QByteArray::number(qulonglong(reports)) + " reports; " + why.toLatin1() + "\r\n";
  EXPECT_TRUE(text.endsWith(last)) << text.right(200).toStdString();
  // One closing remark only: the Stop after the limit writes no second one.
  EXPECT_EQ(text.count("# stopped: "), 1);
  const TTraceContent read = ParseProtocolTrace(text);
  EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join('\n').toStdString();
  EXPECT_EQ(read.records.size(), reports);
  // The lines kept are the first ones, in order: record i holds 64 bytes of value i.
  for (size_t i = 0; i < read.records.size(); ++i) EXPECT_EQ(read.records[i].bytes, TBytes(64, uint8_t(i)));
  // Only when the disk has room is the file size the limit that ends the trace. Then at least one
  // report was written, and the file less its closing remark stays within maxFileBytes.
  if (GetParam().freeSpace >= (int64_t(500) << 20)) {
    EXPECT_GT(reports, 0u);
    EXPECT_LE(text.size() - last.size(), GetParam().maxFileBytes);
  }
}

// DiskNearlyFull has one byte under 500 MB free and a 2 GiB file limit, so the disk ends the
// trace. FileAtItsSizeLimit has 1 TiB free and a 6000-byte file limit; each 64-byte report needs
// at least 128 hex digits, so 100 of them pass 6000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceRoomTest,
    ::testing::Values(
        TTraceRoomCase{"DiskNearlyFull", (int64_t(500) << 20) - 1, int64_t(2) << 30, "the disk has less than 500 MB free"},
        TTraceRoomCase{"FileAtItsSizeLimit", int64_t(1) << 40, 6000, "the file reached 6000 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The emulated wheel base behind the tracing backend: what was written, what the device did not
// take, and what was read, each with the interface it crossed.
TEST(ProtocolTraceTest, TracingBackendRecordsWhatCrossedEachConnection) {
  QTemporaryDir dir;
  const QString path = dir.filePath("trace.txt");
  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto emulated = std::make_unique<EmulatedHidBackend>();
  emulated->Attach(wheel);
  // Shared by the test and the backend, so the test can start and stop it while the backend
  // records into it.
  auto trace = std::make_shared<TProtocolTrace>();
  // A firmware version read request, made into a report for the command interface.
  const TBytes firmwareRead = testkit::Report(MakePacket(HardwareSlot, TOperation::Read, ObjectType::FirmwareVersion, FirmwareRequestId, 255));
  TBytes reply;
  {
    TTracingHidBackend backend(std::move(emulated), trace);
    // The wheel base shows two interfaces, command and data.
    ASSERT_EQ(backend.EnumerateDevices().size(), 2u);
    auto connection = backend.Open(wheel->Path(EmulatedWheelBase::CommandInterface), true);
    ASSERT_TRUE(connection);
    // This write and its reply come before Start, so neither is in the trace.
    EXPECT_EQ(connection->Write(firmwareRead), int(firmwareRead.size()));  // before the start: not traced
    EXPECT_FALSE(testkit::ReadOne(*connection).empty());
    trace->Start(path, "test");
    EXPECT_EQ(connection->Write(firmwareRead), int(firmwareRead.size()));
    reply = testkit::ReadOne(*connection);
    // With writes failing, Write returns -1 and the attempt is traced as OutFailed with the bytes
    // it tried to send.
    wheel->SetFailWrites(true);
    EXPECT_EQ(connection->Write(firmwareRead), -1);
    const uint8_t dataReport[] = {EmulatedWheelBase::DataInterfaceReportId, 1, 2};
    // The data interface is opened read-only; the report injected on it is read back and traced as
    // In with the data interface's number.
    auto dataConnection = backend.Open(wheel->Path(EmulatedWheelBase::DataInterface), false);
    ASSERT_TRUE(dataConnection);
    wheel->InjectInputReport(EmulatedWheelBase::DataInterface, dataReport);
    EXPECT_EQ(testkit::ReadOne(*dataConnection), TBytes(std::begin(dataReport), std::end(dataReport)));
    trace->Stop();
  }
  trace.reset();  // the last owner: every line is written

  const TTraceContent read = ReadProtocolTrace(path);
  EXPECT_TRUE(read.errors.isEmpty());
  // Four records, in order: the traced write, its reply, the failed write and the data report.
  ASSERT_EQ(read.records.size(), 4u);
  const std::vector<std::tuple<TTraceDirection, TTraceDevice, TBytes>> expected = {
      {TTraceDirection::Out, WheelCommand, firmwareRead},
      {TTraceDirection::In, WheelCommand, reply},
      {TTraceDirection::OutFailed, WheelCommand, firmwareRead},
      {TTraceDirection::In, WheelData, TBytes{EmulatedWheelBase::DataInterfaceReportId, 1, 2}},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(read.records[i].direction, std::get<0>(expected[i])) << i;
    EXPECT_EQ(read.records[i].device, std::get<1>(expected[i])) << i;
    EXPECT_EQ(read.records[i].bytes, std::get<2>(expected[i])) << i;
  }
}

struct TBadTrace {
  const char* name;
  QByteArray text;
  // Each expected error is a prefix of the message at the same index.
  QStringList errors;  // each the start of one message, in order
  size_t records;      // the good lines still read
};

class BadTraceTest : public ::testing::TestWithParam<TBadTrace> {};

const QByteArray Title = "# Brevak Configuration protocol trace, format 1\r\n";
// A report line is the time in microseconds, the direction, vendor:product in hex, the interface,
// then the bytes in hex starting with the report id.
const QByteArray Good = "15 in 6699:6000 0 41 00\r\n";

TEST_P(BadTraceTest, IsRefusedOrItsBadLinesNamed) {
  const TTraceContent read = ParseProtocolTrace(GetParam().text);
  ASSERT_EQ(read.errors.size(), GetParam().errors.size()) << read.errors.join('\n').toStdString();
  for (qsizetype i = 0; i < read.errors.size(); ++i)
    EXPECT_TRUE(read.errors[i].startsWith(GetParam().errors[i])) << read.errors[i].toStdString();
  EXPECT_EQ(read.records.size(), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTraceTest,
    ::testing::Values(
        TBadTrace{"Empty", "", {"Not a protocol trace"}, 0},
        TBadTrace{"OtherText", "{\"format\": 1}\n" + Good, {"Not a protocol trace"}, 0},
        TBadTrace{"NewerFormat", "# Brevak Configuration protocol trace, format 2\n" + Good,
                  {"The trace is in format 2, written by a newer program"}, 0},
        TBadTrace{"BadLinesAmongGoodOnes",
                  Title + Good + "# a remark\r\n\r\n" + "x in 6699:6000 0 41\r\n" + "-3 in 6699:6000 0 41\r\n" +
                      "15 sideways 6699:6000 0 41\r\n" + "15 in 6699-6000 0 41\r\n" + "15 in 669:6000 0 41\r\n" +
                      "15 in 6699:6000 zero 41\r\n" + "15 in 6699:6000 0 41 4g\r\n" + "15 in 6699:6000 0\r\n" +
                      "15  in 6699:6000 0 41\r\n" + Good + "15 out 6699:6000 1 4",
                  {"line 5: time", "line 6: time", "line 7: direction", "line 8: device", "line 9: device",
                   "line 10: interface", "line 11: byte 1", "line 12: a report line needs", "line 13: direction",
                   "line 15: byte 0"},
                  2},
        // A time no trace holds, and one going back: the replay's clock would run away or stall.
        TBadTrace{"TimeBeyondAWeek", Title + Good + "9223372036854775807 in 6699:6000 0 41 00\r\n" + Good,
                  {"line 3: time 9223372036854775807 is beyond the 604800000000 microseconds (a week) a trace can last"},
                  2},
        TBadTrace{"TimeGoingBack", Title + "20 in 6699:6000 0 41 00\r\n" + Good,
                  {"line 3: time 15 is before the line above (20)"}, 1},
        TBadTrace{"NewerTraceAppended", Title + Good + "# Brevak Configuration protocol trace, format 2\r\n" + Good,
                  {"line 3: The trace is in format 2"}, 1},
        TBadTrace{"ManyBadLines", Title + QByteArray("x\r\n").repeated(25),
                  [] {
                    QStringList errors;
                    for (int line = 2; line < 2 + MaxTraceErrors; ++line) errors << QStringLiteral("line %1: a report").arg(line);
                    return errors << QStringLiteral("5 more lines could not be read");
                  }(),
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

// A trace started again in the same file starts its times from 0 again: they follow the trace
// before it.
TEST(ProtocolTraceTest, ATraceAppendedCountsOnFromTheOneBefore) {
  // The first trace ends at time 100, so the appended trace's line at 15 reads back as 115; the
  // remark and program lines between them are passed over.
  const TTraceContent read = ParseProtocolTrace(Title + "100 in 6699:6000 0 41 00\r\n# stopped: 1 reports\r\n" +
                                                Title + "# program: Brevak Configuration 1.0.0.0\r\n" + Good);
  EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join('\n').toStdString();
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].timeUs, 100);
  EXPECT_EQ(read.records[1].timeUs, 115);
}

// A file that is no trace is refused on its first line, before the rest is read, however large.
TEST(ProtocolTraceTest, TheFirstLineIsCheckedBeforeTheRestIsRead) {
  // An empty start and a JSON start, each followed by 8 MiB of zero bytes.
  for (const QByteArray& start : {QByteArray(), QByteArray("{\"format\": 1}\n")}) {
    QByteArray text = start + QByteArray(8 << 20, '\0');
    QBuffer file(&text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TTraceContent read = ReadProtocolTrace(file, QStringLiteral("zeros"));
    ASSERT_EQ(read.errors.size(), 1);
    EXPECT_TRUE(read.errors.front().startsWith("Not a protocol trace")) << read.errors.front().toStdString();
    // The read position shows that at most one line, MaxTraceLineBytes plus CRLF, was taken from
    // the file, not the 8 MiB behind it.
    EXPECT_LE(file.pos(), MaxTraceLineBytes + 2);
  }
}

TEST(ProtocolTraceTest, ALineTooLongIsNamedAndPassedOver) {
  QByteArray text = Title + Good + QByteArray(MaxTraceLineBytes + 10, '1') + "\r\n" + Good;
  QBuffer file(&text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const TTraceContent read = ReadProtocolTrace(file, QStringLiteral("long"));
  EXPECT_EQ(read.errors, QStringList{"line 3: longer than the 65536 bytes a report line can be"});
  EXPECT_EQ(read.records.size(), 2u);
}

TEST(ProtocolTraceTest, ATraceTooLargeIsRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath("trace.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(Title + Good) > 0);
  // The file is grown to one byte over MaxTraceBytes; where the file system cannot hold that size
  // the case is skipped.
  if (!file.resize(MaxTraceBytes + 1)) GTEST_SKIP() << "this file system holds no such file";
  file.close();
  const TTraceContent read = ReadProtocolTrace(path);
  // A file over the limit is refused as a whole, with no records, before any line is parsed.
  EXPECT_EQ(read.errors, QStringList{QStringLiteral("\"%1\" is too large to replay: a trace can be at most 256 MB").arg(path)});
  EXPECT_TRUE(read.records.empty());
}

// The input reports go to the emulated device with their ids, on their interface, in order; the
// program's own output reports and reports of devices not emulated are passed over.
TEST(ProtocolTraceTest, ReplayFeedsTheInputReportsToTheMatchingDevices) {
  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto shifter = std::make_shared<EmulatedShifter>();
  auto backend = std::make_unique<EmulatedHidBackend>();
  backend->Attach(wheel);
  backend->Attach(shifter);
  auto command = backend->Open(wheel->Path(EmulatedWheelBase::CommandInterface), true);
  auto data = backend->Open(wheel->Path(EmulatedWheelBase::DataInterface), false);
  ASSERT_TRUE(command && data);

  const auto record = [](int64_t time, TTraceDirection direction, TTraceDevice device, TBytes bytes) {
    return TTraceRecord{time, direction, device, std::move(bytes)};
  };
  // The Out record at 10 is the program's own and is passed over. Product 0x1234 is not emulated,
  // and the wheel base has no interface 7, so those two records match nothing.
  TTraceReplay replay({record(10, TTraceDirection::Out, WheelCommand, {20, 1}),
                       record(20, TTraceDirection::In, WheelCommand, {65, 1}),
                       record(30, TTraceDirection::In, {0x6699, 0x1234, 0}, {9}),
                       record(40, TTraceDirection::In, WheelData, {2, 0x5A, 2}),
                       record(50, TTraceDirection::In, {0x6699, 0x6000, 7}, {9}),
                       record(60, TTraceDirection::In, WheelCommand, {65, 3})},
                      {shifter, wheel});
  // The next time is 20, not 10: the Out record never counts.
  EXPECT_EQ(replay.NextTime(), std::chrono::microseconds(20));
  // Up to 45 µs, the records at 20 and 40 are fed; the unmatched one at 30 is passed over and not
  // counted.
  EXPECT_EQ(replay.FeedUntil(std::chrono::microseconds(45)), 2u);
  EXPECT_EQ(replay.NextTime(), std::chrono::microseconds(50));
  // Feed(5) takes the rest: 50 matches nothing and 60 is fed, which gives 1.
  EXPECT_EQ(replay.Feed(5), 1u);
  EXPECT_TRUE(replay.AtEnd());
  // The two unmatched records are the ones at 30 and 50.
  EXPECT_EQ(replay.Unmatched(), 2u);
  EXPECT_EQ(testkit::ReadOne(*command), (TBytes{65, 1}));
  EXPECT_EQ(testkit::ReadOne(*command), (TBytes{65, 3}));
  EXPECT_EQ(testkit::ReadOne(*data), (TBytes{2, 0x5A, 2}));
  EXPECT_TRUE(testkit::ReadOne(*command, 0).empty());
  EXPECT_TRUE(testkit::ReadOne(*data, 0).empty());
  // The replay only injects input reports, so nothing was written to the device.
  EXPECT_EQ(wheel->ReceivedCount(), 0u);
}

// A program that falls behind: the device holds as many unread reports as it can, and the rest
// wait in the replay, in order, until there is room.
TEST(ProtocolTraceTest, ReplayWaitsForRoomAndLosesNothing) {
  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto backend = std::make_unique<EmulatedHidBackend>();
  backend->Attach(wheel);
  auto command = backend->Open(wheel->Path(EmulatedWheelBase::CommandInterface), true);
  ASSERT_TRUE(command);
  // Ten more reports than the emulated input queue holds unread.
  const size_t total = EmulatedInputQueueCapacity + 10;
  std::vector<TTraceRecord> records;
  for (size_t i = 0; i < total; ++i)
    records.push_back({int64_t(i), TTraceDirection::In, WheelCommand, {65, uint8_t(i), uint8_t(i >> 8)}});
  TTraceReplay replay(std::move(records), {wheel});

  // Feeding stops when the queue is full: capacity reports go in, and the next time is the first
  // one left, which is capacity because record i has time i.
  EXPECT_EQ(replay.FeedUntil(std::chrono::microseconds(int64_t(total))), EmulatedInputQueueCapacity);
  EXPECT_EQ(replay.NextTime(), std::chrono::microseconds(int64_t(EmulatedInputQueueCapacity)));
  // Nothing has been read yet, so no report fits.
  EXPECT_EQ(replay.Feed(total), 0u);
  for (size_t i = 0; i < total; ++i) {
    // Once capacity reports are read the queue is empty, and the remaining 10 fit.
    if (i == EmulatedInputQueueCapacity) {
      EXPECT_EQ(replay.Feed(total), 10u);
    }
    ASSERT_EQ(testkit::ReadOne(*command), (TBytes{65, uint8_t(i), uint8_t(i >> 8)})) << i;
  }
  EXPECT_TRUE(replay.AtEnd());
}

// The player says when it starts and when it has played the last report, on its own thread; a
// player stopped before the end says no end.
TEST(ProtocolTraceTest, PlayerTellsItsStartAndEnd) {
  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto backend = std::make_unique<EmulatedHidBackend>();
  backend->Attach(wheel);
  auto command = backend->Open(wheel->Path(EmulatedWheelBase::CommandInterface), true);
  ASSERT_TRUE(command);
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> told;
  // Notices come on the player's thread, so each one is stored under the lock and wakes the
  // waiting test thread.
  const auto tell = [&](std::string what) {
    std::lock_guard guard(lock);
    told.push_back(std::move(what));
    changed.notify_all();
  };
  // Makes a fresh pair of notices for each player; both tell through the same list.
  const auto notices = [&] {
    return TTracePlayer::TNotices{[&] { tell("started"); },
                                  [&](std::size_t unmatched) { tell("ended, unmatched " + std::to_string(unmatched)); }};
  };
  {
    // One matched report at 0 and an unmatched one at 1000 µs, so the player soon reaches the end
    // and tells one unmatched.
    TTracePlayer player(TTraceReplay({{0, TTraceDirection::In, WheelCommand, {65, 1}},
                                      {1000, TTraceDirection::In, {0x6699, 0x1234, 0}, {9}}},
                                     {wheel}),
                        notices());
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return told.size() == 2; }));
  }
  EXPECT_EQ(told, (std::vector<std::string>{"started", "ended, unmatched 1"}));
  // The matched report reached the command interface.
  EXPECT_EQ(testkit::ReadOne(*command), (TBytes{65, 1}));

  told.clear();
  {
    // The second report is 60 s after the first, so the player is destroyed at the end of the
    // block long before it plays it.
    TTracePlayer player(TTraceReplay({{0, TTraceDirection::In, WheelCommand, {65, 2}},
                                      {60'000'000, TTraceDirection::In, WheelCommand, {65, 3}}},
                                     {wheel}),
                        notices());
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return !told.empty(); }));
  }
  // A player destroyed before its last report tells only its start.
  EXPECT_EQ(told, std::vector<std::string>{"started"});
}

}  // namespace
}  // namespace brevak
