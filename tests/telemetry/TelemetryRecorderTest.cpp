// Recording on the recorder's own worker: what reaches the file, and what a failing disk leaves
// in it and says.

#include "telemetry/uTelemetryRecorder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <future>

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
std::string Record(TTelemetryRecorder::TOpenFile open, int count) {
  std::promise<std::string> ended;
  {
    TTelemetryRecorder recorder(std::move(open), [&](const std::string& error) { ended.set_value(error); });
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

TEST(TelemetryRecorder, TheRealFullDeviceEndsItWithItsReason) {
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
  const std::string error = Record(TTelemetryRecorder::LocalFile("/dev/full"), 10);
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
