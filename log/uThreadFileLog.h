#pragma once
// Asynchronous line logger: Log queues a time-stamped line for a file and returns at once; one
// worker thread appends the lines in queue order, so it is the only thread touching log files.

#include <functional>
#include <stdexcept>

#include <QString>

#include "log/uThreadUtilities.h"

namespace brevak {

// Raised when a log line cannot be written.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One queued line.
struct TLogRequest {
  QString LogText;   // the finished line, without line break
  QString FileName;  // relative names resolve against the current directory
};

// Appends text + CR LF to the file in the system's 8-bit code page, creating the file when it is
// missing; the file is closed again before returning. Throws EInOutError on any failure.
void WriteLogLine(const QString& fileName, const QString& text);

class TThreadFileLog {
 public:
  using TLineWriter = std::function<void(const QString& fileName, const QString& text)>;

  // One worker; the writer is WriteLogLine except in tests.
  explicit TThreadFileLog(TLineWriter writeLine = WriteLogLine);
  // Writes every line already queued, then stops the worker.
  ~TThreadFileLog() = default;

  TThreadFileLog(const TThreadFileLog&) = delete;
  TThreadFileLog& operator=(const TThreadFileLog&) = delete;

  // Queues "[hh:nn:ss] " + logText for fileName, the time taken now; never waits for the disk.
  void Log(const QString& fileName, const QString& logText);

 private:
  void HandleLogRequest(TLogRequest& data, TSimpleThread& thread);

  TLineWriter FWriteLine;
  TThreadPool<TLogRequest> FThreadPool;  // last: its worker uses FWriteLine until it ends
};

}  // namespace brevak
