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
  // "line 7: ..." for the first lines that could not be read (at most MaxErrors of them).
  std::vector<std::string> errors;
  size_t badLines = 0;  // all of them
  static constexpr size_t MaxErrors = 20;
};

// Reads a recording. A row that can't be read (a number that isn't one, an unknown kind, the
// wrong number of columns, a time before the row above, a last row without its line end) is
// skipped and named; the rows around it are kept. A first line that isn't the header is an error
// of its own and nothing is read.
TTelemetryCsv ParseTelemetryCsv(std::string_view text);

}  // namespace brevak
