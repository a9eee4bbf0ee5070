#pragma once
// Recording to a file: the window hands each report over and goes on; a worker thread of the
// recorder's own turns the reports into rows and writes them, a batch at a time and at least
// every FlushInterval, so a crash loses at most the last moments. Rows are written whole: when a
// write fails (a full disk) the file is cut back to the last complete row, the recording ends and
// says why. Nothing about the disk ever waits on the thread that hands reports over.
// A recording nobody stops can't take the disk: it ends with a reason of its own before the file
// passes its size limit or once its disk has less than a floor free. While the disk falls behind,
// the reports wait in memory up to a bound; beyond it they are left out and a gap row says where
// and how many.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log/uDiskRoom.h"
#include "telemetry/uTelemetryReport.h"

namespace brevak {

// Where a recording's bytes go.
class IRecordingFile {
 public:
  virtual ~IRecordingFile() = default;
  // Appends the bytes; returns how many were written, fewer when the rest could not be.
  virtual int64_t Write(std::string_view bytes) = 0;
  // Cuts the file to `size` bytes, dropping a row a failed write left half written.
  virtual void Truncate(int64_t size) = 0;
  virtual std::string ErrorString() const = 0;
  // The bytes free on the file's disk; negative when unknown.
  virtual int64_t FreeSpace() const { return -1; }
};

struct TRecordingLimits {
  // What the reports waiting for a disk that has fallen behind may hold.
  int64_t maxQueuedBytes = int64_t(256) << 20;
  TDiskLimits disk;
};

class TTelemetryRecorder {
 public:
  static constexpr std::chrono::milliseconds FlushInterval{250};

  // Opens the recording; called on the worker. Returns nullptr and sets `error` when it can't.
  using TOpenFile = std::function<std::unique_ptr<IRecordingFile>(std::string& error)>;
  // Called once, on the worker, when the recording has ended: `error` is empty when it was
  // stopped and every row is written, else why it stopped early.
  using TEnded = std::function<void(const std::string& error)>;

  // Starts the worker, which opens the file and writes the header row.
  TTelemetryRecorder(TOpenFile open, TEnded ended, TRecordingLimits limits = {});
  // Ends the recording as Finish does and waits for the worker.
  ~TTelemetryRecorder();
  TTelemetryRecorder(const TTelemetryRecorder&) = delete;
  TTelemetryRecorder& operator=(const TTelemetryRecorder&) = delete;

  // A recording's local file; `freeSpace` empty looks up the disk that holds it.
  static TOpenFile LocalFile(const std::string& path, TFreeSpace freeSpace = {});

  // Queues a report; `timeUs` counts from the start of the recording. Ignored once the recording
  // has ended, and left out (counted for the gap row) while the queue holds maxQueuedBytes.
  void Add(const TTelemetryReport& report);
  // Asks the worker to write what is queued and end; returns at once.
  void Finish();
  bool Ended() const { return FEnded; }

 private:
  // Reports left out, marked just before the report at `before`.
  struct TGap {
    size_t before = 0;
    int64_t timeUs = 0;  // the first one's
    uint64_t count = 0;
  };
  struct TBatch {
    std::deque<TTelemetryReport> reports;  // a deque's memory follows its size, unlike a vector's
    std::vector<TGap> gaps;
  };

  void Run(std::stop_token stop);
  void CloseGap();  // with FLock held: the reports left out so far go before the next one queued
  // Turns the batch into rows and writes them a chunk at a time; returns why the recording ended.
  std::string WriteBatch(IRecordingFile& file, TDiskRoom& room, const TBatch& batch);
  // Writes the rows if the disk has room for them, else the whole rows below the size limit.
  std::string WriteChunk(IRecordingFile& file, TDiskRoom& room, std::string_view rows);
  // Writes whole rows; on failure cuts the file back to the last complete row and returns why.
  std::string WriteRows(IRecordingFile& file, TDiskRoom& room, std::string_view rows);

  const TOpenFile FOpen;
  const TEnded FOnEnded;
  const TRecordingLimits FLimits;
  std::atomic<bool> FEnded = false;
  std::mutex FLock;
  std::condition_variable_any FWake;
  TBatch FQueue;              // guarded by FLock
  size_t FPending = 0;        // guarded by FLock: reports queued or not yet turned into rows
  uint64_t FDropped = 0;      // guarded by FLock: reports left out since the last gap row
  int64_t FDroppedFromUs = 0; // guarded by FLock: the first of them
  bool FFinishing = false;    // guarded by FLock
  std::jthread FWorker;       // last: it uses the members above
};

}  // namespace brevak
