/*
 * Writes telemetry reports as comma-separated rows and reads such text back into reports. A column
 * layout is built once from each report kind's record fields, and both the writer and the reader
 * walk those fields in the same order, so a row's numbers land in the columns the header names.
 * The reader takes one line at a time through TTelemetryCsvReader, which counts lines, turns gap
 * rows into a dropped-report count, parses the other rows into reports and keeps a capped list of
 * errors. ParseTelemetryCsv feeds it lines from text in memory, and ReadTelemetryCsv feeds it
 * lines from a device or a file.
 */
#include "telemetry/uTelemetryCsv.h"

#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <type_traits>

#include <QFile>

#include "log/uLineReader.h"
#include "wheelbase/uCappedInput.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {

// Carries a record type as a value, so a generic lambda can name it as T::Record.
template <class R>
struct TTag {
  using Record = R;
};

// Calls f(TTag<record>) for the record of `kind`.
template <class F>
decltype(auto) WithRecord(TTelemetryKind kind, F&& f) {
  // Joystick breaks out to the return below, so any kind value not listed in the cases also gets
  // the joystick record.
  switch (kind) {
    case TTelemetryKind::Encoder: return f(TTag<TEncoderReport>{});
    case TTelemetryKind::Pwm: return f(TTag<TPWMReport>{});
    case TTelemetryKind::Calculated: return f(TTag<TCalculatedData>{});
    case TTelemetryKind::Biquad: return f(TTag<TBiquadReport>{});
    case TTelemetryKind::Ffb: return f(TTag<TFFBReport>{});
    case TTelemetryKind::Joystick: break;
  }
  return f(TTag<TJoystickReport>{});
}

// The firmware's own reserved bytes are no figure: they get no column.
template <class V>
constexpr bool IsColumn = std::is_arithmetic_v<V>;

// Visits a default record only to learn its arithmetic fields' names, in visiting order; that
// order is the column order used by every writer and reader below.
template <class R>
std::vector<std::string> FieldNames() {
  std::vector<std::string> names;
  R record{};
  record.VisitFields([&]<class V>(std::string_view name, V value) {
    if constexpr (IsColumn<V>) names.emplace_back(name);
    return value;
  });
  return names;
}

struct TLayout {
  std::string header;
  size_t columns = 2;                                  // time and kind included
  // A column index counted from 0, where column 0 is the time and column 1 is the kind.
  std::array<size_t, TelemetryKindCount> first{};      // a kind's first field column
  std::array<size_t, TelemetryKindCount> fieldCount{};
  std::array<std::string_view, TelemetryKindCount> names{};
};

const TLayout& Layout() {
  // Built on first use; C++ runs a function-local static's initializer only once, even when
  // several threads reach it together.
  static const TLayout layout = [] {
    TLayout l;
    l.header = "time_us,kind";
    // Kinds take their columns in enum order. For example, if kind 0 has 3 fields, first[0] is 2,
    // columns becomes 5 and the next kind starts at column 5.
    for (size_t k = 0; k < TelemetryKindCount; ++k) {
      const auto kind = static_cast<TTelemetryKind>(k);
      l.names[k] = KindName(kind);
      const std::vector<std::string> fields = WithRecord(kind, []<class T>(T) { return FieldNames<typename T::Record>(); });
      l.first[k] = l.columns;
      l.fieldCount[k] = fields.size();
      l.columns += fields.size();
      for (const std::string& field : fields) (l.header += ',').append(l.names[k]).append(".").append(field);
    }
    // The reader compares the first line against this header with its last 2 characters cut off.
    l.header += "\r\n";
    return l;
  }();
  return layout;
}

template <class V>
void AppendNumber(std::string& out, V value) {
  char text[32];
  // Without a format argument, to_chars writes the shortest text that reads back to the same
  // value, including "nan", "inf" and "-inf" for floats; 32 characters hold any such number.
  const std::to_chars_result result = std::to_chars(std::begin(text), std::end(text), value);
  out.append(text, result.ptr);
}

// The value of a field's text, or false when it isn't a number the field can hold.
template <class V>
bool ParseNumber(std::string_view text, V& value) {
  const char* end = text.data() + text.size();
  if constexpr (std::is_floating_point_v<V>) {
    if (!text.empty() && text.front() == '+') return false;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Requiring ptr == end rejects trailing text such as "1.5x", and empty text is never a number.
    return ec == std::errc() && ptr == end && !text.empty();
  } else {
    // Integers are read as int64 and then range-checked, so "300" for a uint8_t field or "-1" for
    // an unsigned one gives false instead of wrapping around.
    int64_t wide = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, wide);
    if (ec != std::errc() || ptr != end || text.empty()) return false;
    using TLimits = std::numeric_limits<V>;
    if (wide < int64_t(TLimits::min()) || wide > int64_t(TLimits::max())) return false;
    value = static_cast<V>(wide);
    return true;
  }
}

// There is no quoting: n commas always give n + 1 columns, and an empty line gives one empty
// column.
std::vector<std::string_view> SplitColumns(std::string_view line) {
  std::vector<std::string_view> columns;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    columns.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return columns;
    start = comma + 1;
  }
}

constexpr std::string_view GapKindEnd = " reports dropped";

// The count of a gap row; none when the line is no gap row.
std::optional<uint64_t> GapCount(std::string_view line) {
  // Most rows are reports: their kind column tells them apart before the row is split.
  const size_t kindStart = line.find(',');
  // This cheap test looks only at the text up to the second comma; when there is no second comma,
  // substr(0, npos) takes the whole line.
  if (kindStart == std::string_view::npos || !line.substr(0, line.find(',', kindStart + 1)).ends_with(GapKindEnd))
    return std::nullopt;
  const std::vector<std::string_view> columns = SplitColumns(line);
  int64_t time = 0;
  int64_t count = 0;
  // A gap row needs the full column count, a numeric time and a non-negative count. For example,
  // "1500,57 reports dropped,,…" gives 57.
  if (columns.size() != Layout().columns || !ParseNumber(columns[0], time) || !columns[1].ends_with(GapKindEnd) ||
      !ParseNumber(columns[1].substr(0, columns[1].size() - GapKindEnd.size()), count) || count < 0)
    return std::nullopt;
  // Any filled field column makes it no gap row; ParseRow then rejects the line as an unknown
  // kind.
  for (size_t c = 2; c < columns.size(); ++c)
    if (!columns[c].empty()) return std::nullopt;
  return uint64_t(count);
}

// One row's report; the reason it can't be read otherwise.
std::string ParseRow(std::string_view line, int64_t previousTime, TTelemetryReport& report) {
  // An empty string means the report was read.
  const TLayout& layout = Layout();
  const std::vector<std::string_view> columns = SplitColumns(line);
  if (columns.size() != layout.columns)
    return std::to_string(columns.size()) + " columns instead of " + std::to_string(layout.columns);
  if (!ParseNumber(columns[0], report.timeUs) || report.timeUs < 0)
    return "time \"" + CappedInput(columns[0]) + "\" is not a number of microseconds";
  if (report.timeUs > TTelemetryCsv::MaxTimeUs)
    return "time " + std::to_string(report.timeUs) + " is beyond the " + std::to_string(TTelemetryCsv::MaxTimeUs) +
           " microseconds (a week) a recording can last";
  // Equal times are allowed. previousTime comes from the last row that was read, so a bad row in
  // between does not move it.
  if (report.timeUs < previousTime)
    return "time " + std::to_string(report.timeUs) + " is before the row above (" + std::to_string(previousTime) + ")";
  size_t k = 0;
  while (k < TelemetryKindCount && layout.names[k] != columns[1]) ++k;
  if (k == TelemetryKindCount) return "unknown kind \"" + CappedInput(columns[1]) + "\"";
  report.kind = static_cast<TTelemetryKind>(k);
  // Zeroed so that any bytes past the encoded record stay 0.
  report.body.fill(0);
  return WithRecord(report.kind, [&]<class T>(T) {
    typename T::Record record{};
    std::string error;
    size_t column = layout.first[k];
    // ParseNumber writes into the lambda's copy of the field, and the lambda returns it for the
    // field. Columns keep advancing after an error so the count stays in step, but only the first
    // error is kept.
    record.VisitFields([&]<class V>(std::string_view name, V value) {
      if constexpr (IsColumn<V>) {
        const std::string_view text = columns[column++];
        if (error.empty() && !ParseNumber(text, value))
          error = std::string(layout.names[k]) + "." + std::string(name) + " \"" + CappedInput(text) + "\" is not a number";
      }
      return value;
    });
    if (error.empty()) {
      // The report's body holds the record's encoded bytes, not the text.
      const auto bytes = record.Encode();
      std::copy(bytes.begin(), bytes.end(), report.body.begin());
    }
    return error;
  });
}

}  // namespace

const std::string& TelemetryCsvHeader() { return Layout().header; }

void AppendTelemetryCsvRow(std::string& out, const TTelemetryReport& report) {
  const TLayout& layout = Layout();
  const auto k = static_cast<size_t>(report.kind);
  AppendNumber(out, report.timeUs);
  (out += ',').append(layout.names[k]);
  // Pads over the earlier kinds' columns. For example, with first = 5 this writes ",,," (empty
  // columns 2 to 4), and the first field's own comma then opens column 5.
  out.append(layout.first[k] - 2, ',');
  WithRecord(report.kind, [&]<class T>(T) {
    auto record = T::Record::Decode(report.Body());
    record.VisitFields([&]<class V>(std::string_view, V value) {
      if constexpr (IsColumn<V>) {
        out += ',';
        AppendNumber(out, value);
      }
      return value;
    });
  });
  // Pads over the later kinds' columns, so every row has columns - 1 commas.
  out.append(layout.columns - layout.first[k] - layout.fieldCount[k], ',');
  out += "\r\n";
}

void AppendTelemetryCsvGapRow(std::string& out, int64_t timeUs, uint64_t count) {
  AppendNumber(out, timeUs);
  out += ',';
  AppendNumber(out, count);
  out.append(GapKindEnd);
  // Leaves columns 2 to columns-1 empty, which is exactly what GapCount requires.
  out.append(Layout().columns - 2, ',');
  out += "\r\n";
}

void TTelemetryCsvReader::Fail(const std::string& why) {
  // Only the first MaxErrors messages are kept, but badLines counts every bad line.
  if (FCsv.errors.size() < TTelemetryCsv::MaxErrors) FCsv.errors.push_back("line " + std::to_string(FLineNumber) + ": " + why);
  ++FCsv.badLines;
}

bool TTelemetryCsvReader::Line(std::string_view line, bool complete) {
  ++FLineNumber;
  if (FLineNumber == 1) {
    const std::string_view header = std::string_view(TelemetryCsvHeader()).substr(0, TelemetryCsvHeader().size() - 2);
    // Returning false on a wrong first line stops the caller from reading further.
    if (line == header) return true;
    Fail("not a telemetry recording (the first line is not its header row)");
    return false;
  }
  if (line.empty()) return true;  // a spreadsheet may leave blank lines; they hold nothing
  if (!complete) {
    // A row without its line end is counted bad even if its text would parse.
    Fail("cut short (the recording ends in the middle of this row)");
    return true;
  }
  // Gap rows add to the dropped count but leave FPreviousTime unchanged.
  if (const std::optional<uint64_t> dropped = GapCount(line)) {
    FCsv.droppedReports += *dropped;
    return true;
  }
  TTelemetryReport report;
  if (const std::string error = ParseRow(line, FPreviousTime, report); !error.empty()) {
    Fail(error);
    return true;
  }
  FPreviousTime = report.timeUs;
  FCsv.reports.push_back(report);
  return true;
}

// A first line too long to read counts as a missing header.
bool TTelemetryCsvReader::LongLine() {
  ++FLineNumber;
  if (FLineNumber == 1) {
    Fail("not a telemetry recording (the first line is not its header row)");
    return false;
  }
  Fail("longer than the " + std::to_string(TTelemetryCsv::MaxLineBytes) + " bytes a row can be");
  return true;
}

TTelemetryCsv TTelemetryCsvReader::Finish() {
  if (FLineNumber == 0) {
    FLineNumber = 1;
    Fail("the file is empty");
  } else if (FCsv.errors.empty() && FCsv.reports.empty()) {
    // Added directly rather than through Fail, so badLines stays 0 here.
    FCsv.errors.push_back("the recording holds no reports");
  }
  // The result is moved out, so a reader gives one result only.
  return std::move(FCsv);
}

TTelemetryCsv ParseTelemetryCsv(std::string_view text) {
  TTelemetryCsvReader reader;
  size_t start = 0;
  while (start < text.size()) {
    const size_t newline = text.find('\n', start);
    const bool complete = newline != std::string_view::npos;
    std::string_view line = text.substr(start, complete ? newline - start : std::string_view::npos);
    start = complete ? newline + 1 : text.size();
    // Strips one trailing CR, so lines ending in LF alone read as well. Text ending in a newline
    // yields no extra empty line, because the loop stops at the text's end.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!reader.Line(line, complete)) break;
  }
  return reader.Finish();
}

namespace {

// A file that could not be read at all.
TTelemetryCsv Failed(const std::string& why) {
  TTelemetryCsv csv;
  csv.errors.push_back(why);
  // Counts the whole file as one bad line.
  csv.badLines = 1;
  return csv;
}

}  // namespace

TTelemetryCsv ReadTelemetryCsv(QIODevice& device) {
  TLineReader lines(device, qint64(TTelemetryCsv::MaxLineBytes), TTelemetryCsv::MaxFileBytes);
  TTelemetryCsvReader reader;
  for (;;) {
    const TLineReader::TLine line = lines.Next();
    switch (line.kind) {
      case TLineReader::TKind::Line:
        if (!reader.Line(std::string_view(line.text.data(), size_t(line.text.size())), line.complete))
          return reader.Finish();
        continue;
      case TLineReader::TKind::TooLong:
        if (!reader.LongLine()) return reader.Finish();
        continue;
      case TLineReader::TKind::End:
        return reader.Finish();
      case TLineReader::TKind::TooLarge:
        // Whatever was read before this point is discarded; MaxFileBytes >> 20 gives the limit in
        // MB.
        return Failed("too large to replay: a recording can be at most " +
                      std::to_string(TTelemetryCsv::MaxFileBytes >> 20) + " MB");
      case TLineReader::TKind::Failed:
        return Failed(device.errorString().toStdString());
    }
  }
}

TTelemetryCsv ReadTelemetryCsv(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return Failed(file.errorString().toStdString());
  return ReadTelemetryCsv(file);
}

}  // namespace brevak
