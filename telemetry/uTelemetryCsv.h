#pragma once
// The text of a telemetry recording: comma-separated values that open in a spreadsheet as they
// are. A header row names every column: "time_us", "kind", then each report kind's fields as
// "<kind>.<field>" ("joystick.x", "ffb.springForce", ...). Each row is one report: its arrival time
// in microseconds since the recording started, its kind, and its own fields; the other kinds'
// columns stay empty. Rows end with CR LF. Numbers are written so that they read back exactly
// (floats in their shortest exact form; "nan", "inf", "-inf" for what the wheel base sent as such).
// Where reports were left out because the disk fell behind, a row says so in the kind column
// ("57 reports dropped"), timed at the first report left out, every other column empty.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QIODevice>

#include "telemetry/uTelemetryReport.h"

namespace brevak {

// The header row, CR LF included.
const std::string& TelemetryCsvHeader();

// Appends the report's row, CR LF included.
void AppendTelemetryCsvRow(std::string& out, const TTelemetryReport& report);

// Appends the row that marks `count` reports left out from `timeUs` on, CR LF included.
void AppendTelemetryCsvGapRow(std::string& out, int64_t timeUs, uint64_t count);

struct TTelemetryCsv {
  std::vector<TTelemetryReport> reports;  // every row that could be read, in file order
  uint64_t droppedReports = 0;            // left out while recording, as its gap rows say
  // "line 7: ..." for the first lines that could not be read (at most MaxErrors of them), or
  // what is wrong with the file as a whole.
  std::vector<std::string> errors;
  size_t badLines = 0;  // all of them
  static constexpr size_t MaxErrors = 20;
  // A row's time is at most a week after the recording started: a time beyond it is no time the
  // recorder wrote, and the replay's position and the plots' time axis are sized for it.
  static constexpr int64_t MaxTimeUs = int64_t(7) * 24 * 60 * 60 * 1'000'000;
  // The longest row a recording holds is a few hundred bytes.
  static constexpr size_t MaxLineBytes = 16 * 1024;
  // The largest recording replayed, about an hour at 1000 reports a second (a row is 50 to 100
  // bytes): memory for its reports (64 bytes each) stays within a few hundred MB.
  static constexpr int64_t MaxFileBytes = int64_t(256) << 20;
};

// Reads a recording a line at a time. A row that can't be read (a number that isn't one, an
// unknown kind, the wrong number of columns, a time before the row above or beyond MaxTimeUs, a
// last row without its line end, a line longer than MaxLineBytes) is skipped and named; the rows
// around it are kept. A first line that isn't the header is an error of its own and nothing is
// read. A recording with nothing but its header says so.
class TTelemetryCsvReader {
 public:
  // The next line, its line end left out; `complete`: it had one. False once the rest of the file
  // is of no use (its first line is no header).
  bool Line(std::string_view line, bool complete);
  // A line longer than MaxLineBytes, left unread; false as Line.
  bool LongLine();
  TTelemetryCsv Finish();

 private:
  void Fail(const std::string& why);

  TTelemetryCsv FCsv;
  size_t FLineNumber = 0;
  int64_t FPreviousTime = 0;
};

// A whole recording's text, read as above.
TTelemetryCsv ParseTelemetryCsv(std::string_view text);
// A recording file, read as above without ever holding more than a line of it; a file larger
// than MaxFileBytes gives only that error. Blocks on the disk: call it off the main thread.
TTelemetryCsv ReadTelemetryCsv(QIODevice& device);
TTelemetryCsv ReadTelemetryCsv(const std::string& path);

}  // namespace brevak
