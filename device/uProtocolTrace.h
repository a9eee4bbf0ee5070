#pragma once
// The protocol trace: every output report the program sends and every input report it reads, one
// line each, so that a fault seen with real hardware can be looked at and replayed against the
// emulated devices. The file:
//
//   # Brevak Configuration protocol trace, format 1
//   # program: Brevak Configuration 1.0.0.0
//   # started: 2026-12-13T06:30:00.123Z; times are microseconds on a steady clock since then
//   # lines: <microseconds> <in|out|out-failed> <vendor:product> <interface> <report bytes, report id first>
//   # reports are left out only if the disk falls 256 MB behind; a line "# n report lines dropped" says where and how many
//   # the trace stops before the file passes 2 GB or once its disk has less than 500 MB free; its last line says so
//   927005 out 6699:6000 0 14 09 0b 00 01 e1 01 00 00 00 ...
//   927210 in 6699:6000 0 41 01 e1 60 79 fe ff a0 86 01 ...
//   # stopped: 2 reports
//
// A trace stopped for want of room ends "# stopped: 2 reports; the file reached 2 GB" (or "; the
// disk has less than 500 MB free") after its last complete line.
//
// Vendor and product are 4 hexadecimal digits, bytes 2 lower-case hexadecimal digits each,
// fields one blank apart. "out-failed" is a report the device did not take. Lines that start
// with "#" are remarks a reader skips. The lines go through the asynchronous file logger.

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "log/uDiskRoom.h"
#include "log/uThreadFileLog.h"

namespace brevak {

enum class TTraceDirection { In, Out, OutFailed };

// The interface a report crossed.
struct TTraceDevice {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  int interfaceNumber = -1;

  bool operator==(const TTraceDevice&) const = default;
};

// One report line.
struct TTraceRecord {
  int64_t timeUs = 0;  // since the trace started
  TTraceDirection direction = TTraceDirection::In;
  TTraceDevice device;
  std::vector<uint8_t> bytes;  // report id first

  bool operator==(const TTraceRecord&) const = default;
};

// The format this program writes and the newest it reads.
inline constexpr int ProtocolTraceFormat = 1;

// Writes the trace. Start, Stop and IsOn on one thread (the main thread); Record on any.
class TProtocolTrace {
 public:
  // Called on the logger's worker when a trace has ended for want of room: `why` says so ("the
  // file reached 2 GB"), `reports` counts the report lines its file holds. The trace writes no
  // more lines; Stop it.
  using TStoppedEvent = std::function<void(const QString& fileName, const QString& why, uint64_t reports)>;

  // `onWriteFailed` is called on the logger's worker when the file can't be written, and once
  // more with an empty error when it can again. `freeSpace` empty looks up the trace's disk.
  explicit TProtocolTrace(TThreadFileLogOptions::TWriteFailedEvent onWriteFailed = {}, TStoppedEvent onStopped = {},
                          TDiskLimits limits = {}, TFreeSpace freeSpace = {});
  ~TProtocolTrace();  // writes every line still queued
  TProtocolTrace(const TProtocolTrace&) = delete;
  TProtocolTrace& operator=(const TProtocolTrace&) = delete;

  // Starts a trace in `fileName` (a relative name lies in the current folder), header first; a
  // trace that runs is stopped first. `program` names the program and its version in the header.
  // Never waits for the disk: a file that can't be written is told through onWriteFailed.
  void Start(const QString& fileName, const QString& program);
  // Ends the trace with a line that counts its reports, and returns the count (0 when off).
  uint64_t Stop();
  bool IsOn() const { return FOn; }
  const QString& FileName() const { return FFileName; }

  // Adds a report's line while the trace is on. Never waits for the disk.
  void Record(const TTraceDevice& device, TTraceDirection direction, std::span<const uint8_t> report);

 private:
  class TWriter;

  const TThreadFileLogOptions::TWriteFailedEvent FOnWriteFailed;
  const TDiskLimits FLimits;
  const std::unique_ptr<TWriter> FWriter;  // the logger's worker writes through it
  std::atomic<bool> FOn = false;  // read without the lock first: Record costs nothing while off
  std::mutex FLock;               // one line at a time, so time stamps only grow down the file
  QString FFileName;
  std::chrono::steady_clock::time_point FStart;
  uint64_t FCount = 0;
  std::unique_ptr<TThreadFileLog> FLog;  // made by the first Start; its worker ends with this object
};

// A trace read back: its report lines in file order, and what was wrong with it, each problem
// one message ("line 7: ..."). A line that can't be read is left out; a file that is no trace
// (or a newer format's) gives no records at all.
struct TTraceContent {
  std::vector<TTraceRecord> records;
  QStringList errors;
};

// A report line's time is at most a week after its trace started: a time beyond it is no time the
// program wrote, and a replay's clock is sized for it.
inline constexpr int64_t MaxTraceTimeUs = int64_t(7) * 24 * 60 * 60 * 1'000'000;
// A report line is at most a few hundred bytes; beyond this it is no report line.
inline constexpr qint64 MaxTraceLineBytes = 64 * 1024;
// The largest trace read back: its records take about as much memory again.
inline constexpr qint64 MaxTraceBytes = qint64(256) << 20;
// The bad lines named one by one; the rest are counted in one last message.
inline constexpr qsizetype MaxTraceErrors = 20;

// Reads a trace. A report line whose time is before the line above, or beyond MaxTraceTimeUs, is
// left out and named like any line that can't be read.
TTraceContent ParseProtocolTrace(const QByteArray& text);
// Reads a trace file a line at a time after its first line showed it is one, never holding more
// than a line of the file; a file larger than MaxTraceBytes gives only that error. Blocks on the
// disk. `name` names the device's file in messages.
TTraceContent ReadProtocolTrace(QIODevice& device, const QString& name);
TTraceContent ReadProtocolTrace(const QString& fileName);

}  // namespace brevak
