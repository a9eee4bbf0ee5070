/*
 * Writes a telemetry recording on its own worker thread. Add queues reports under a lock; once the
 * queue's byte budget is used up, it drops reports and counts them so that a gap row marks where
 * they were. The worker writes the header, then wakes every FlushInterval or on Finish, takes the
 * whole queue, formats it into rows in chunks and writes them while checking the disk's room. It
 * stops on the first error or after the last batch following Finish, closes the file and only then
 * calls the ended callback from the worker thread. The destructor calls Finish and joins, so
 * reports already queued are written before it returns.
 */
#include "telemetry/uTelemetryRecorder.h"

#include <QFile>

#include <algorithm>

#include "telemetry/uTelemetryCsv.h"

namespace brevak {

namespace {

// Rows are written this much at a time, so the text of a large batch never sits whole in memory.
constexpr size_t ChunkBytes = 1 << 20;

std::string Stopped(const std::string& why) {
  return "The recording stopped: " + why + ". The file keeps every row written before.";
}

class TLocalRecordingFile final : public IRecordingFile {
 public:
  TLocalRecordingFile(const QString& path, TFreeSpace freeSpace)
      : FFile(path), FFreeSpace(freeSpace ? std::move(freeSpace) : TFreeSpace(FreeSpaceAt)) {}
  // Unbuffered, so the count a write returns is what the file took, not what a buffer took.
  bool Open() { return FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered); }
  int64_t Write(std::string_view bytes) override {
    // A write cut short is tried again for the rest, which then fails with the reason.
    int64_t written = 0;
    while (written < int64_t(bytes.size())) {
      const qint64 count = FFile.write(bytes.data() + written, qint64(bytes.size()) - written);
      // A count of 0 or less ends the loop; the file's error string then gives the reason.
      if (count <= 0) break;
      written += count;
    }
    return written;
  }
  void Truncate(int64_t size) override { FFile.resize(size); }
  std::string ErrorString() const override { return FFile.errorString().toStdString(); }
  int64_t FreeSpace() const override { return FFreeSpace(FFile.fileName()); }

 private:
  QFile FFile;
  const TFreeSpace FFreeSpace;
};

}  // namespace

TTelemetryRecorder::TTelemetryRecorder(TOpenFile open, TEnded ended, TRecordingLimits limits)
    : FOpen(std::move(open)),
      FOnEnded(std::move(ended)),
      FLimits(limits),
      FWorker([this](std::stop_token stop) { Run(stop); }) {}

TTelemetryRecorder::~TTelemetryRecorder() {
  Finish();
  FWorker.join();
}

TTelemetryRecorder::TOpenFile TTelemetryRecorder::LocalFile(const std::string& path, TFreeSpace freeSpace) {
  return [path, freeSpace](std::string& error) -> std::unique_ptr<IRecordingFile> {
    auto file = std::make_unique<TLocalRecordingFile>(QString::fromStdString(path), freeSpace);
    if (file->Open()) return file;
    error = "Cannot write the recording \"" + path + "\": " + file->ErrorString();
    return nullptr;
  };
}

void TTelemetryRecorder::Add(const TTelemetryReport& report) {
  if (FEnded) return;
  std::lock_guard lock(FLock);
  // FPending counts reports queued plus those taken by the worker but not yet turned into text.
  // For example, with a budget of 64000 bytes and 64-byte reports, the 1001st pending report is
  // dropped.
  if (int64_t(FPending + 1) * int64_t(sizeof(TTelemetryReport)) > FLimits.maxQueuedBytes) {
    // Only the first dropped report's time is kept, and the gap row is timed with it.
    if (FDropped++ == 0) FDroppedFromUs = report.timeUs;
    return;
  }
  // The gap's index is the next kept report's position, so its row comes just before that report's
  // row.
  CloseGap();
  FQueue.reports.push_back(report);
  ++FPending;
}

void TTelemetryRecorder::CloseGap() {
  if (FDropped == 0) return;
  FQueue.gaps.push_back({FQueue.reports.size(), FDroppedFromUs, FDropped});
  FDropped = 0;
}

void TTelemetryRecorder::Finish() {
  {
    std::lock_guard lock(FLock);
    // Set under the lock so the worker's wait predicate cannot miss it; the notify follows once
    // the lock is released.
    FFinishing = true;
  }
  FWake.notify_all();
}

std::string TTelemetryRecorder::WriteRows(IRecordingFile& file, TDiskRoom& room, std::string_view rows) {
  const int64_t written = file.Write(rows);
  if (written == int64_t(rows.size())) {
    room.Wrote(written);
    return {};
  }
  const std::string error = file.ErrorString();
  // Only whole rows are counted as written. For example, if 3 bytes of "a\nbb\n" were written, the
  // last line end is at index 1, so 2 bytes are counted and the file is cut back to the room's
  // size.
  const size_t rowsEnd = written > 0 ? rows.substr(0, size_t(written)).rfind('\n') : std::string_view::npos;
  room.Wrote(rowsEnd == std::string_view::npos ? 0 : int64_t(rowsEnd + 1));
  file.Truncate(room.Size());
  return Stopped(error.empty() ? std::string("a write failed") : error);
}

std::string TTelemetryRecorder::WriteChunk(IRecordingFile& file, TDiskRoom& room, std::string_view rows) {
  if (room.DiskLow()) return Stopped(room.DiskLowText().toStdString());
  if (int64_t(rows.size()) <= room.FileRoom()) return WriteRows(file, room, rows);
  // A negative FileRoom is clamped to 0, so nothing fits and no rows are written before the
  // file-full error.
  const size_t fitting = rows.substr(0, size_t(std::max<int64_t>(room.FileRoom(), 0))).rfind('\n');
  if (fitting != std::string_view::npos)
    if (std::string error = WriteRows(file, room, rows.substr(0, fitting + 1)); !error.empty()) return error;
  return Stopped(room.FileFullText().toStdString());
}

std::string TTelemetryRecorder::WriteBatch(IRecordingFile& file, TDiskRoom& room, const TBatch& batch) {
  std::string rows;
  size_t reportsInRows = 0;
  const auto flush = [&] {
    {
      // Their rows are text now: the queue has room for as many again while the text is written.
      std::lock_guard lock(FLock);
      // Pending falls before the slow disk write, so Add can keep queuing while the write blocks.
      FPending -= reportsInRows;
    }
    reportsInRows = 0;
    std::string error = rows.empty() ? std::string() : WriteChunk(file, room, rows);
    rows.clear();
    return error;
  };
  auto gap = batch.gaps.begin();
  for (size_t i = 0; i < batch.reports.size(); ++i) {
    // Gaps whose index equals i precede report i; gaps indexed past the last report are written
    // after the loop.
    for (; gap != batch.gaps.end() && gap->before == i; ++gap) AppendTelemetryCsvGapRow(rows, gap->timeUs, gap->count);
    AppendTelemetryCsvRow(rows, batch.reports[i]);
    ++reportsInRows;
    if (rows.size() >= ChunkBytes)
      if (std::string error = flush(); !error.empty()) return error;
  }
  for (; gap != batch.gaps.end(); ++gap) AppendTelemetryCsvGapRow(rows, gap->timeUs, gap->count);
  return flush();
}

void TTelemetryRecorder::Run(std::stop_token stop) {
  std::string error;
  std::unique_ptr<IRecordingFile> file = FOpen(error);
  TDiskRoom room(FLimits.disk, [&file] { return file->FreeSpace(); });
  // The header goes first; if it fails, the loop below never runs.
  if (file)
    error = WriteRows(*file, room, TelemetryCsvHeader());
  else if (error.empty())
    error = "Cannot open the recording";
  TBatch batch;
  bool finishing = false;
  while (error.empty() && !finishing) {
    {
      std::unique_lock lock(FLock);
      // Waits at most FlushInterval, waking early on Finish or when the thread is asked to stop.
      FWake.wait_for(lock, stop, FlushInterval, [this] { return FFinishing; });
      finishing = FFinishing || stop.stop_requested();
      // Closing the gap here gives drops at the queue's end their row even when no report follows
      // them.
      CloseGap();
      // The swap hands the worker the whole queue and gives Add the batch emptied after the last
      // write.
      std::swap(batch, FQueue);
    }
    error = WriteBatch(*file, room, batch);
    batch.reports.clear();
    batch.gaps.clear();
  }
  FEnded = true;
  // The file is closed before the callback runs, so the recording is complete on disk when its end
  // is reported.
  file.reset();
  if (FOnEnded) FOnEnded(error);
}

}  // namespace brevak
