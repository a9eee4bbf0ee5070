#include "telemetry/uTelemetryRecorder.h"

#include <QFile>

#include "telemetry/uTelemetryCsv.h"

namespace brevak {

namespace {

class TLocalRecordingFile final : public IRecordingFile {
 public:
  explicit TLocalRecordingFile(const QString& path) : FFile(path) {}
  bool Open() { return FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered); }
  int64_t Write(std::string_view bytes) override {
    // A write cut short is tried again for the rest, which then fails with the reason.
    int64_t written = 0;
    while (written < int64_t(bytes.size())) {
      const qint64 count = FFile.write(bytes.data() + written, qint64(bytes.size()) - written);
      if (count <= 0) break;
      written += count;
    }
    return written;
  }
  void Truncate(int64_t size) override { FFile.resize(size); }
  std::string ErrorString() const override { return FFile.errorString().toStdString(); }

 private:
  QFile FFile;
};

}  // namespace

TTelemetryRecorder::TTelemetryRecorder(TOpenFile open, TEnded ended)
    : FOpen(std::move(open)), FOnEnded(std::move(ended)), FWorker([this](std::stop_token stop) { Run(stop); }) {}

TTelemetryRecorder::~TTelemetryRecorder() {
  Finish();
  FWorker.join();
}

TTelemetryRecorder::TOpenFile TTelemetryRecorder::LocalFile(const std::string& path) {
  return [path](std::string& error) -> std::unique_ptr<IRecordingFile> {
    auto file = std::make_unique<TLocalRecordingFile>(QString::fromStdString(path));
    if (file->Open()) return file;
    error = "Cannot write the recording \"" + path + "\": " + file->ErrorString();
    return nullptr;
  };
}

void TTelemetryRecorder::Add(const TTelemetryReport& report) {
  if (FEnded) return;
  std::lock_guard lock(FLock);
  FQueue.push_back(report);
}

void TTelemetryRecorder::Finish() {
  {
    std::lock_guard lock(FLock);
    FFinishing = true;
  }
  FWake.notify_all();
}

std::string TTelemetryRecorder::WriteRows(IRecordingFile& file, const std::string& bytes) {
  const int64_t written = file.Write(bytes);
  if (written == int64_t(bytes.size())) {
    FWritten += written;
    return {};
  }
  const std::string error = file.ErrorString();
  const size_t rowsEnd = written > 0 ? std::string_view(bytes).substr(0, size_t(written)).rfind('\n') : std::string_view::npos;
  FWritten += rowsEnd == std::string_view::npos ? 0 : int64_t(rowsEnd + 1);
  file.Truncate(FWritten);
  return "The recording stopped: " + (error.empty() ? std::string("a write failed") : error) +
         ". The file keeps every row written before.";
}

void TTelemetryRecorder::Run(std::stop_token stop) {
  std::string error;
  std::unique_ptr<IRecordingFile> file = FOpen(error);
  if (file)
    error = WriteRows(*file, TelemetryCsvHeader());
  else if (error.empty())
    error = "Cannot open the recording";
  std::vector<TTelemetryReport> batch;
  std::string rows;
  bool finishing = false;
  while (error.empty() && !finishing) {
    {
      std::unique_lock lock(FLock);
      FWake.wait_for(lock, stop, FlushInterval, [this] { return FFinishing; });
      finishing = FFinishing || stop.stop_requested();
      batch.swap(FQueue);
    }
    if (batch.empty()) continue;
    rows.clear();
    for (const TTelemetryReport& report : batch) AppendTelemetryCsvRow(rows, report);
    batch.clear();
    error = WriteRows(*file, rows);
  }
  FEnded = true;
  file.reset();
  if (FOnEnded) FOnEnded(error);
}

}  // namespace brevak
