// Recording on the recorder's own worker: what reaches the file, and what a failing disk leaves
// in it and says.

#include "telemetry/uTelemetryRecorder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "telemetry/uTelemetryCsv.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

TTelemetryReport Joystick(int64_t timeUs, int32_t x) {
  TJoystickReport r;
  r.x = x;
  return TTelemetryReport::From(timeUs, TTelemetryKind::Joystick, r.Encode());
}

// Runs a recording of `count` joystick reports to `open` and returns the error it ended with.
std::string Record(TTelemetryRecorder::TOpenFile open, int count, TRecordingLimits limits = {}) {
  std::promise<std::string> ended;
  {
    TTelemetryRecorder recorder(std::move(open), [&](const std::string& error) { ended.set_value(error); }, limits);
    for (int i = 0; i < count; ++i) recorder.Add(Joystick(i * 1000, i));
    recorder.Finish();
  }
  return ended.get_future().get();
}

std::string Content(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST(TelemetryRecorder, WritesTheHeaderAndEveryReportInOrder) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("run.csv"));
  EXPECT_EQ(Record(TTelemetryRecorder::LocalFile(path.toStdString()), 500), "");
  const TTelemetryCsv csv = ParseTelemetryCsv(Content(path));
  EXPECT_TRUE(csv.errors.empty());
  ASSERT_EQ(csv.reports.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(csv.reports[size_t(i)], Joystick(i * 1000, i));
}

TEST(TelemetryRecorder, WritesWhileRecordingNotOnlyAtTheEnd) {
  // A crash loses at most the last moments: rows reach the file while the recording runs.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("run.csv"));
  TTelemetryRecorder recorder(TTelemetryRecorder::LocalFile(path.toStdString()), {});
  recorder.Add(Joystick(0, 7));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ParseTelemetryCsv(Content(path)).reports.size() < 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ParseTelemetryCsv(Content(path)).reports.size(), 1u);
}

// A file that takes `room` bytes, then fails as a full disk does, possibly in the middle of a row.
class TFullDiskFile final : public IRecordingFile {
 public:
  TFullDiskFile(std::string& content, size_t room) : FContent(content), FRoom(room) {}
  int64_t Write(std::string_view bytes) override {
    const size_t taken = std::min(bytes.size(), FRoom - FContent.size());
    FContent.append(bytes.substr(0, taken));
    return int64_t(taken);
  }
  void Truncate(int64_t size) override { FContent.resize(size_t(size)); }
  std::string ErrorString() const override { return "No space left on device"; }

 private:
  std::string& FContent;
  size_t FRoom;
};

TEST(TelemetryRecorder, AFullDiskStopsTheRecordingAndLeavesOnlyCompleteRows) {
  std::string content;
  const size_t room = TelemetryCsvHeader().size() + 1000;  // a dozen rows and a bit
  const std::string error = Record([&](std::string&) { return std::make_unique<TFullDiskFile>(content, room); }, 100);
  EXPECT_EQ(error, "The recording stopped: No space left on device. The file keeps every row written before.");
  ASSERT_TRUE(content.ends_with("\r\n"));
  const TTelemetryCsv csv = ParseTelemetryCsv(content);
  EXPECT_TRUE(csv.errors.empty());
  ASSERT_GT(csv.reports.size(), 10u);
  // Every row that fitted whole is kept, and only those.
  std::string expected = TelemetryCsvHeader();
  for (int i = 0; i < int(csv.reports.size()); ++i) AppendTelemetryCsvRow(expected, Joystick(i * 1000, i));
  EXPECT_EQ(content, expected);
  std::string next = expected;
  AppendTelemetryCsvRow(next, Joystick(int64_t(csv.reports.size()) * 1000, int(csv.reports.size())));
  EXPECT_GT(next.size(), room);
}

// A file in memory on a disk with `freeSpace` free, which can hold its first write back until it
// is let go, as a stalled disk does.
class TMemoryFile final : public IRecordingFile {
 public:
  struct TDisk {
    std::mutex lock;
    std::condition_variable changed;
    std::string content;
    int writes = 0;
    bool stalled = false;
    int64_t freeSpace = int64_t(1) << 40;
    std::set<std::thread::id> freeSpaceAskedOn;

    void Release() {
      std::lock_guard hold(lock);
      stalled = false;
      changed.notify_all();
    }
    bool WaitForWrites(int count) {
      std::unique_lock hold(lock);
      return changed.wait_for(hold, std::chrono::seconds(10), [&] { return writes >= count; });
    }
  };
  explicit TMemoryFile(TDisk& disk) : FDisk(disk) {}
  int64_t Write(std::string_view bytes) override {
    std::unique_lock hold(FDisk.lock);
    FDisk.changed.wait(hold, [&] { return !FDisk.stalled; });
    FDisk.content.append(bytes);
    ++FDisk.writes;
    FDisk.changed.notify_all();
    return int64_t(bytes.size());
  }
  void Truncate(int64_t size) override { FDisk.content.resize(size_t(size)); }
  std::string ErrorString() const override { return {}; }
  int64_t FreeSpace() const override {
    std::lock_guard hold(FDisk.lock);
    FDisk.freeSpaceAskedOn.insert(std::this_thread::get_id());
    return FDisk.freeSpace;
  }

 private:
  TMemoryFile::TDisk& FDisk;
};

TTelemetryRecorder::TOpenFile OnDisk(TMemoryFile::TDisk& disk) {
  return [&disk](std::string&) { return std::make_unique<TMemoryFile>(disk); };
}

TEST(TelemetryRecorder, WhileTheDiskStallsTheQueueIsBoundedAndAGapRowSaysWhatIsMissing) {
  TMemoryFile::TDisk disk;
  disk.stalled = true;
  TRecordingLimits limits;
  limits.maxQueuedBytes = 10 * int64_t(sizeof(TTelemetryReport));
  std::promise<std::string> ended;
  {
    TTelemetryRecorder recorder(OnDisk(disk), [&](const std::string& error) { ended.set_value(error); }, limits);
    for (int i = 0; i < 25; ++i) recorder.Add(Joystick(i * 1000, i));  // the header's write holds them all
    disk.Release();
    ASSERT_TRUE(disk.WaitForWrites(2));  // the header, then the ten reports that waited
    for (int i = 25; i < 30; ++i) recorder.Add(Joystick(i * 1000, i));
    recorder.Finish();
  }
  EXPECT_EQ(ended.get_future().get(), "");
  std::string expected = TelemetryCsvHeader();
  for (int i = 0; i < 10; ++i) AppendTelemetryCsvRow(expected, Joystick(i * 1000, i));
  AppendTelemetryCsvGapRow(expected, 10'000, 15);  // from the first report left out
  for (int i = 25; i < 30; ++i) AppendTelemetryCsvRow(expected, Joystick(i * 1000, i));
  EXPECT_EQ(disk.content, expected);
  const TTelemetryCsv csv = ParseTelemetryCsv(disk.content);
  EXPECT_TRUE(csv.errors.empty());
  EXPECT_EQ(csv.reports.size(), 15u);
  EXPECT_EQ(csv.droppedReports, 15u);
}

struct TRoomCase {
  const char* name;
  int64_t freeSpace;
  int rowsThatFit;  // below the size limit, which lies in the middle of the next row
};

class RecordingRoomTest : public ::testing::TestWithParam<TRoomCase> {};

// A recording nobody stops ends before it fills the disk, keeping every whole row it wrote; the
// disk's free space is looked up by the recorder's worker, never by the thread that adds reports.
TEST_P(RecordingRoomTest, EndsWithTheReasonAndKeepsTheWholeRows) {
  TMemoryFile::TDisk disk;
  disk.freeSpace = GetParam().freeSpace;
  std::string fitting = TelemetryCsvHeader();
  for (int i = 0; i < GetParam().rowsThatFit; ++i) AppendTelemetryCsvRow(fitting, Joystick(i * 1000, i));
  std::string next;
  AppendTelemetryCsvRow(next, Joystick(GetParam().rowsThatFit * 1000, GetParam().rowsThatFit));
  TRecordingLimits limits;
  limits.disk.maxFileBytes = int64_t(fitting.size() + next.size() / 2);
  const bool diskLow = GetParam().freeSpace < limits.disk.minFreeBytes;
  const std::string why =
      diskLow ? "the disk has less than 500 MB free" : "the file reached " + std::to_string(limits.disk.maxFileBytes) + " bytes";

  EXPECT_EQ(Record(OnDisk(disk), 100, limits), "The recording stopped: " + why + ". The file keeps every row written before.");
  EXPECT_EQ(disk.content, diskLow ? TelemetryCsvHeader() : fitting);
  EXPECT_FALSE(disk.freeSpaceAskedOn.contains(std::this_thread::get_id()));
  EXPECT_FALSE(disk.freeSpaceAskedOn.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingRoomTest,
                         ::testing::Values(TRoomCase{"DiskNearlyFull", (int64_t(500) << 20) - 1, 80},
                                           TRoomCase{"FileAtItsSizeLimit", int64_t(1) << 40, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TelemetryRecorder, TheRealFullDeviceEndsItWithItsReason) {
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
  const std::string error = Record(TTelemetryRecorder::LocalFile("/dev/full", [](const QString&) { return -1; }), 10);
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

TEST(TelemetryRecorder, AFileThatCantBeCreatedIsNamed) {
  QTemporaryDir folder;
  const std::string path = folder.filePath(QStringLiteral("no such folder/run.csv")).toStdString();
  const std::string error = Record(TTelemetryRecorder::LocalFile(path), 10);
  EXPECT_TRUE(error.starts_with("Cannot write the recording \"" + path + "\": ")) << error;
}

}  // namespace
}  // namespace brevak
