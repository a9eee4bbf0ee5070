#pragma once
// Recording to a file: the window hands each report over and goes on; a worker thread of the
// recorder's own turns the reports into rows and writes them, a batch at a time and at least
// every FlushInterval, so a crash loses at most the last moments. Rows are written whole: when a
// write fails (a full disk) the file is cut back to the last complete row, the recording ends and
// says why. Nothing about the disk ever waits on the thread that hands reports over.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
  TTelemetryRecorder(TOpenFile open, TEnded ended);
  // Ends the recording as Finish does and waits for the worker.
  ~TTelemetryRecorder();
  TTelemetryRecorder(const TTelemetryRecorder&) = delete;
  TTelemetryRecorder& operator=(const TTelemetryRecorder&) = delete;

  // A recording's local file.
  static TOpenFile LocalFile(const std::string& path);

  // Queues a report; `timeUs` counts from the start of the recording. Ignored once the recording
  // has ended.
  void Add(const TTelemetryReport& report);
  // Asks the worker to write what is queued and end; returns at once.
  void Finish();
  bool Ended() const { return FEnded; }

 private:
  void Run(std::stop_token stop);
  // Writes whole rows; on failure cuts the file back to the last complete row and returns why.
  std::string WriteRows(IRecordingFile& file, const std::string& bytes);

  TOpenFile FOpen;
  TEnded FOnEnded;
  std::atomic<bool> FEnded = false;
  std::mutex FLock;
  std::condition_variable_any FWake;
  std::vector<TTelemetryReport> FQueue;  // guarded by FLock
  bool FFinishing = false;               // guarded by FLock
  int64_t FWritten = 0;                  // worker only: bytes of complete rows in the file
  std::jthread FWorker;                  // last: it uses the members above
};

}  // namespace brevak
