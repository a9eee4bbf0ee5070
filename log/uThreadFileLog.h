#pragma once
// Asynchronous line logger: Log queues a time-stamped line for a file and returns at once; one
// worker thread appends the lines in queue order, so it is the only thread touching log files.
// The worker keeps the files open, can keep one of them to a size by rotating it, and says when a
// file can't be written (a full disk) and when it can again. The memory the queue holds is
// bounded for the lines that may be dropped: when the disk can't keep up, those are dropped and
// counted in a line of their own; every other line is always written.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include "log/uThreadUtilities.h"

namespace brevak {

// Raised when a log line cannot be written.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether a line may be dropped when the disk can't keep up (a device report's hex line).
enum class TLogLine { Kept, Droppable };

// One queued line.
struct TLogRequest {
  QString LogText;   // the finished line, without line break
  QString FileName;  // relative names resolve against the current directory
};

// `fileName` is renamed to fileName + ".1" (".1" to ".2", and so on; the oldest beyond `keep` is
// deleted) before a line would take it beyond `maxBytes`.
struct TLogRotation {
  QString fileName;
  qint64 maxBytes = 0;
  int keep = 0;
};

// The worker's open log files. Lines are appended with CR LF in the system's 8-bit code page;
// a missing file is created. A file whose name no longer leads to it (deleted, its folder moved)
// is opened again by name within a second.
class TLogFiles {
 public:
  explicit TLogFiles(TLogRotation rotation = {});
  TLogFiles(const TLogFiles&) = delete;
  TLogFiles& operator=(const TLogFiles&) = delete;

  // Throws EInOutError when the line could not be written in full.
  void Write(const QString& fileName, const QString& text);

 private:
  struct TOpenFile {
    std::unique_ptr<QFile> file;
    qint64 size = 0;
    qint64 rotateAt = 0;  // 0: never
    QElapsedTimer checked;
  };
  TOpenFile& Open(const QString& fileName);
  void Rotate(const QString& fileName, TOpenFile& open);

  const TLogRotation FRotation;
  std::map<QString, TOpenFile> FOpen;
};

struct TThreadFileLogOptions {
  using TLineWriter = std::function<void(const QString& fileName, const QString& text)>;
  // Called on the worker when writing to a file fails (`error` says why), once, and again with an
  // empty `error` once a line reached that file after all.
  using TWriteFailedEvent = std::function<void(const QString& fileName, const QString& error)>;

  TLogRotation rotation;
  // How much the lines waiting for the disk may hold before droppable lines are dropped.
  qint64 maxQueuedBytes = 4 * 1024 * 1024;
  TWriteFailedEvent onWriteFailed;
  TLineWriter writeLine;  // empty: the files are written by a TLogFiles with `rotation`
  // false: lines go out exactly as given, for files whose lines carry time stamps of their own.
  bool timePrefix = true;
  // Put before "n report lines dropped" (after the time): "# " makes it a comment of a trace.
  QString droppedNotePrefix;
};

class TThreadFileLog {
 public:
  using TLineWriter = TThreadFileLogOptions::TLineWriter;
  using TWriteFailedEvent = TThreadFileLogOptions::TWriteFailedEvent;

  explicit TThreadFileLog(TThreadFileLogOptions options = {});
  // Writes every line already queued (and the count of dropped lines), then stops the worker.
  ~TThreadFileLog();

  TThreadFileLog(const TThreadFileLog&) = delete;
  TThreadFileLog& operator=(const TThreadFileLog&) = delete;

  // Queues "[hh:nn:ss] " + logText for fileName, the time taken now (logText alone without
  // timePrefix); never waits for the disk.
  // A droppable line is dropped instead while the queue holds maxQueuedBytes; the next line
  // that goes through is preceded by "n report lines dropped" (after droppedNotePrefix) for each
  // file that lost lines.
  void Log(const QString& fileName, const QString& logText, TLogLine kind = TLogLine::Kept);
  // The same for a line that carries its time prefix already, taken where it happened: queued as
  // it stands.
  void LogStamped(const QString& fileName, const QString& line, TLogLine kind = TLogLine::Kept);

  uint64_t DroppedLines() const { return FDroppedTotal; }

 private:
  void Queue(TLogRequest request, TLogLine kind);
  void QueueDroppedCounts();
  void HandleLogRequest(TLogRequest& data, TSimpleThread& thread);
  QString Prefix() const;

  const qint64 FMaxQueuedBytes;
  const bool FTimePrefix;
  const QString FDroppedNotePrefix;
  const TWriteFailedEvent FOnWriteFailed;
  std::unique_ptr<TLogFiles> FFiles;
  TLineWriter FWriteLine;
  std::atomic<qint64> FQueuedBytes = 0;
  std::mutex FDropLock;
  std::map<QString, uint64_t> FDropped;  // per file, since the last count line
  std::atomic<bool> FAnyDropped = false;
  std::atomic<uint64_t> FDroppedTotal = 0;
  std::set<QString> FFailing;  // worker only: files whose last write failed
  TThreadPool<TLogRequest> FThreadPool;  // last: its worker uses the members above until it ends
};

}  // namespace brevak
