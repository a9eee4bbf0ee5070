// The text of a recording: its header and a row for each report kind, reading back exactly what
// was written, and what reading a damaged file keeps and says.

#include "telemetry/uTelemetryCsv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "wheelbase/uWheelBase.h"

namespace brevak {
namespace {

// Encodes the record and wraps its bytes with the time and kind. Nothing here checks that `kind`
// matches the record's type, so each call below pairs them by hand.
template <class TRecord>
TTelemetryReport Report(int64_t timeUs, TTelemetryKind kind, const TRecord& record) {
  const auto bytes = record.Encode();
  return TTelemetryReport::From(timeUs, kind, bytes);
}

// Six reports, one per kind, in the same order as the kinds' column groups in the header, with
// times that never go back (two share 10 µs). The last is at one day in microseconds, below the
// week a recording may last. The figures sit at the edges of their types: INT32 max, NaN, minus
// infinity, 1e-7, -3.5e12, and 1/3, which has no exact short decimal form. Reading them back
// exactly therefore tests the number formatting.
std::vector<TTelemetryReport> OneOfEachKind() {
  TJoystickReport joystick;
  joystick.x = -100000;
  joystick.y = 5;
  joystick.rz = 2147483647;
  TEncoderReport encoder;
  encoder.CurrentPos = -1234;
  encoder.Speed = std::numeric_limits<float>::quiet_NaN();  // the firmware's "no speed yet"
  encoder.maxSpeed = 0.1f;
  encoder.CPR = 4000;
  TPWMReport pwm;
  pwm.mode = 3;
  pwm.freq = 16800;
  pwm.period = -32768;
  TCalculatedData calculated;
  calculated.totalForce = 10000;
  calculated.stopForce = -std::numeric_limits<float>::infinity();
  calculated.totalForceGain = 0.3f;
  calculated.userForce = 1e-7f;
  TBiquadReport biquad;
  biquad.filter = 2;
  biquad.a0 = 0.0200834f;
  biquad.Q = 0.7071f;
  biquad.z2 = -3.5e12f;
  TFFBReport ffb;
  ffb.springForce = -2400.25f;
  ffb.sineForce = 1.0f / 3.0f;
  ffb.totalForce = 12.005f;
  // Later tests index into this vector: [0] joystick, [1] encoder at 10 µs, [3] calculated at 999
  // µs. RowsFillOnlyTheirKindsColumns also expects the rows in this order.
  return {Report(0, TTelemetryKind::Joystick, joystick),      Report(10, TTelemetryKind::Encoder, encoder),
          Report(10, TTelemetryKind::Pwm, pwm),               Report(999, TTelemetryKind::Calculated, calculated),
          Report(1000, TTelemetryKind::Biquad, biquad),       Report(86'400'000'000, TTelemetryKind::Ffb, ffb)};
}

// Builds the header followed by one row per report, in the given order, just as the file would
// hold them.
std::string Recording(const std::vector<TTelemetryReport>& reports) {
  std::string text = TelemetryCsvHeader();
  for (const TTelemetryReport& report : reports) AppendTelemetryCsvRow(text, report);
  return text;
}

// Splits on commas with no quoting. It starts with one empty column, so an empty line gives one
// column and a trailing comma gives a final empty column. Rows end in empty columns for the later
// kinds, and those must be counted.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> columns(1);
  for (const char c : line) {
    if (c == ',')
      columns.emplace_back();
    else
      columns.back().push_back(c);
  }
  return columns;
}

TEST(TelemetryCsv, HeaderNamesEveryFieldOfEveryKind) {
  const std::string& header = TelemetryCsvHeader();
  ASSERT_TRUE(header.ends_with("\r\n"));
  // The line end is removed first; otherwise the last name would carry a "\r".
  const std::vector<std::string> columns = Split(header.substr(0, header.size() - 2));
  const std::vector<std::string> start = {"time_us", "kind", "joystick.x", "joystick.y", "joystick.z",
                                          "joystick.rx", "joystick.ry", "joystick.rz", "encoder.CurrentPos"};
  // Only the first nine names are pinned: time, kind, the six joystick axes and the first encoder
  // field.
  EXPECT_EQ(std::vector<std::string>(columns.begin(), columns.begin() + 9), start);
  EXPECT_EQ(columns.back(), "ffb.totalForce");
  // 6 joystick axes, 9 encoder, 3 PWM, 4 calculated, 10 biquad (its reserved bytes are no figure), 12 forces.
  EXPECT_EQ(columns.size(), 2u + 6 + 9 + 3 + 4 + 10 + 12);
  // No column is given to an unused field.
  for (const std::string& column : columns) EXPECT_EQ(column.find("unused"), std::string::npos) << column;
}

TEST(TelemetryCsv, RowsFillOnlyTheirKindsColumns) {
  const std::string text = Recording(OneOfEachKind());
  const std::string header = TelemetryCsvHeader().substr(0, TelemetryCsvHeader().size() - 2);
  const std::vector<std::string> names = Split(header);
  // The header's length is where the first row begins.
  size_t start = TelemetryCsvHeader().size();
  const char* kinds[] = {"joystick", "encoder", "pwm", "calculated", "biquad", "ffb"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::vector<std::string> row = Split(text.substr(start, end - start));
    // Skips the "\r\n" so that `start` points at the next row.
    start = end + 2;
    ASSERT_EQ(row.size(), names.size());
    EXPECT_EQ(row[1], kind);
    // From column 2 on, a cell is empty exactly when its name lacks the row's kind prefix. A
    // kind's own fields are written even when zero; joystick.z, for example, is 0 and not empty.
    for (size_t i = 2; i < row.size(); ++i)
      EXPECT_EQ(row[i].empty(), !names[i].starts_with(std::string(kind) + ".")) << names[i] << " = " << row[i];
  }
  // A few fields as a spreadsheet shows them.
  EXPECT_NE(text.find("\r\n0,joystick,-100000,5,0,0,0,2147483647,"), std::string::npos);
  // NaN is written as "nan", and the encoder fields left unset as 0.
  EXPECT_NE(text.find("\r\n10,encoder,,,,,,,-1234,0,nan,0.1,0,0,0,0,4000,"), std::string::npos);
  EXPECT_NE(text.find("\r\n10,pwm,"), std::string::npos);
  EXPECT_NE(text.find(",3,16800,-32768,"), std::string::npos);
  // The calculated row: 0.3f prints as "0.3" and 1e-7f as "1e-07", not as a long float expansion.
  EXPECT_NE(text.find(",10000,-inf,0.3,1e-07,"), std::string::npos);
}

TEST(TelemetryCsv, ReadsBackExactlyWhatWasWritten) {
  const std::vector<TTelemetryReport> reports = OneOfEachKind();
  const TTelemetryCsv csv = ParseTelemetryCsv(Recording(reports));
  EXPECT_TRUE(csv.errors.empty()) << (csv.errors.empty() ? "" : csv.errors.front());
  ASSERT_EQ(csv.reports.size(), reports.size());
  for (size_t i = 0; i < reports.size(); ++i) {
    SCOPED_TRACE(std::string(KindName(reports[i].kind)));
    EXPECT_EQ(csv.reports[i].timeUs, reports[i].timeUs);
    EXPECT_EQ(csv.reports[i].kind, reports[i].kind);
    // Byte for byte, apart from the biquad's reserved bytes, which are not recorded.
    std::array<uint8_t, TTelemetryReport::MaxBodySize> expected = reports[i].body;
    // Bytes 1 to 4, after the filter byte, are cleared in the expected body because reading does
    // not restore them.
    if (reports[i].kind == TTelemetryKind::Biquad) std::fill(expected.begin() + 1, expected.begin() + 5, 0);
    EXPECT_EQ(csv.reports[i].body, expected);
  }
}

// One damaged line and the single error it must produce.
struct TDamage {
  std::string name;
  std::string badLine;  // goes between two good rows, as line 3
  std::string error;    // what the message says after "line 3: "
};

class DamagedRecordingTest : public ::testing::TestWithParam<TDamage> {};

TEST_P(DamagedRecordingTest, NamesTheLineAndKeepsTheRowsAround) {
  const std::vector<TTelemetryReport> reports = OneOfEachKind();
  std::string text = TelemetryCsvHeader();
  AppendTelemetryCsvRow(text, reports[0]);
  text += GetParam().badLine + "\r\n";
  AppendTelemetryCsvRow(text, reports[1]);
  const TTelemetryCsv csv = ParseTelemetryCsv(text);
  ASSERT_EQ(csv.errors.size(), 1u);
  EXPECT_EQ(csv.errors.front(), "line 3: " + GetParam().error);
  EXPECT_EQ(csv.badLines, 1u);
  ASSERT_EQ(csv.reports.size(), 2u);
  EXPECT_EQ(csv.reports[1].kind, TTelemetryKind::Encoder);
}

// Builds an encoder row of 46 columns: time, kind, six empty joystick columns, nine encoder values
// with `speed` third, then 29 empty columns for the PWM, calculated, biquad and force kinds.
std::string EncoderRow(const std::string& time, const std::string& speed) {
  std::string row = time + ",encoder,,,,,,";  // the joystick's six columns are empty
  row += ",1,2," + speed + ",3,4,5,6,7,8";
  return row + std::string(3 + 4 + 10 + 12, ',');
}

// Each case damages one thing. A speed that is text, partly text or empty is treated as not a
// number. 70000 does not fit pwm.freq. An unknown kind, or gap text without a count, is rejected.
// The line can have too few columns, or a time that is not a number, negative, or beyond
// 604800000000 µs. A field of any length is quoted as its first 40 characters followed by an
// ellipsis. The 44 commas after the kind give the full 46 columns.
const TDamage Damages[] = {
    {"not_a_number", EncoderRow("5", "fast"), "encoder.Speed \"fast\" is not a number"},
    {"number_with_trailing_text", EncoderRow("5", "1.5x"), "encoder.Speed \"1.5x\" is not a number"},
    {"empty_field_of_its_kind", EncoderRow("5", ""), "encoder.Speed \"\" is not a number"},
    {"integer_out_of_range", "5,pwm" + std::string(6 + 9, ',') + ",1,70000,0" + std::string(4 + 10 + 12, ','),
     "pwm.freq \"70000\" is not a number"},
    {"unknown_kind", "5,shifter" + std::string(44, ','), "unknown kind \"shifter\""},
    {"gap_row_without_a_count", "5,some reports dropped" + std::string(44, ','), "unknown kind \"some reports dropped\""},
    {"too_few_columns", "5,encoder,1,2", "4 columns instead of 46"},
    {"time_not_a_number", EncoderRow("soon", "1"), "time \"soon\" is not a number of microseconds"},
    {"negative_time", EncoderRow("-5", "1"), "time \"-5\" is not a number of microseconds"},
    // No recording lasts a week: the replay's position and the plots' time axis would run away.
    {"time_beyond_a_week", EncoderRow("604800000001", "1"),
     "time 604800000001 is beyond the 604800000000 microseconds (a week) a recording can last"},
    {"largest_time", EncoderRow("9223372036854775807", "1"),
     "time 9223372036854775807 is beyond the 604800000000 microseconds (a week) a recording can last"},
    // A message quotes a few dozen characters of what the file holds, however much it is.
    {"enormous_field_cut", EncoderRow("5", std::string(100'000, '9') + "x"),
     "encoder.Speed \"" + std::string(40, '9') + "\u2026\" is not a number"},
    {"enormous_kind_cut", "5," + std::string(5000, 'k') + std::string(44, ','),
     "unknown kind \"" + std::string(40, 'k') + "\u2026\""},
    {"enormous_time_cut", EncoderRow(std::string(5000, '1'), "1"),
     "time \"" + std::string(40, '1') + "\u2026\" is not a number of microseconds"},
};

// Each case is named after its `name` field.
INSTANTIATE_TEST_SUITE_P(Lines, DamagedRecordingTest, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return info.param.name; });

// Where the disk fell behind, a row says in its kind column how many reports are missing: a
// spreadsheet shows it like any other row, and reading counts the reports instead of naming an error.
TEST(TelemetryCsv, GapRowsAreCountedNotErrors) {
  const std::vector<TTelemetryReport> reports = OneOfEachKind();
  std::string gap;
  // A gap row holds a time, "N reports dropped" in the kind column, and 44 commas. Both gaps here
  // add up: 57 + 3 = 60 dropped. A gap row as the last line is accepted too.
  AppendTelemetryCsvGapRow(gap, 5, 57);
  EXPECT_EQ(gap, "5,57 reports dropped" + std::string(44, ',') + "\r\n");
  std::string text = TelemetryCsvHeader();
  AppendTelemetryCsvRow(text, reports[0]);
  text += gap;
  AppendTelemetryCsvRow(text, reports[1]);
  AppendTelemetryCsvGapRow(text, 10, 3);
  const TTelemetryCsv csv = ParseTelemetryCsv(text);
  EXPECT_TRUE(csv.errors.empty()) << (csv.errors.empty() ? "" : csv.errors.front());
  EXPECT_EQ(csv.reports, (std::vector<TTelemetryReport>{reports[0], reports[1]}));
  EXPECT_EQ(csv.droppedReports, 60u);
}

TEST(TelemetryCsv, TimeGoingBackIsNamed) {
  std::string text = TelemetryCsvHeader();
  const std::vector<TTelemetryReport> reports = OneOfEachKind();
  AppendTelemetryCsvRow(text, reports[3]);  // at 999 µs
  AppendTelemetryCsvRow(text, reports[1]);  // at 10 µs
  const TTelemetryCsv csv = ParseTelemetryCsv(text);
  ASSERT_EQ(csv.errors.size(), 1u);
  EXPECT_EQ(csv.errors.front(), "line 3: time 10 is before the row above (999)");
}

TEST(TelemetryCsv, RecordingCutOffMidRowKeepsTheCompleteRows) {
  const std::string text = Recording(OneOfEachKind());
  // Cut in the middle of the last row, as a crash during a write leaves it.
  const std::string cut = text.substr(0, text.size() - 30);
  const TTelemetryCsv csv = ParseTelemetryCsv(cut);
  EXPECT_EQ(csv.reports.size(), 5u);
  ASSERT_EQ(csv.errors.size(), 1u);
  EXPECT_EQ(csv.errors.front(), "line 7: cut short (the recording ends in the middle of this row)");
}

TEST(TelemetryCsv, AnythingButARecordingReadsNothing) {
  for (const std::string& text : {std::string(), std::string("a,b,c\r\n1,2,3\r\n"),
                                 std::string("\x89PNG\r\n\x1a\n", 8)}) {
    const TTelemetryCsv csv = ParseTelemetryCsv(text);
    EXPECT_TRUE(csv.reports.empty());
    ASSERT_EQ(csv.errors.size(), 1u);
    EXPECT_TRUE(csv.errors.front().starts_with("line 1: ")) << csv.errors.front();
  }
}

// A header alone, even with blank lines after it, holds no reports. It gives that single error,
// and the blank lines do not count as bad.
TEST(TelemetryCsv, AHeaderAloneHoldsNoReports) {
  for (const std::string& text : {TelemetryCsvHeader(), TelemetryCsvHeader() + "\r\n\r\n"}) {
    const TTelemetryCsv csv = ParseTelemetryCsv(text);
    EXPECT_TRUE(csv.reports.empty());
    EXPECT_EQ(csv.errors, std::vector<std::string>{"the recording holds no reports"});
    EXPECT_EQ(csv.badLines, 0u);
  }
}

class TelemetryCsvFile : public ::testing::Test {
 protected:
  // Writes `text` to run.csv in the test's folder. A positive `sparseSize` then grows the file
  // with zero bytes to that size, so a file over the size limit can be made without writing all of
  // it.
  std::string Write(const std::string& text, qint64 sparseSize = 0) {
    const QString path = FDir.filePath(QStringLiteral("run.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size()));
    if (sparseSize > 0) {
      EXPECT_TRUE(file.resize(sparseSize));
    }
    return path.toStdString();
  }
  // Each test gets a fresh folder, removed along with the fixture.
  QTemporaryDir FDir;
};

TEST_F(TelemetryCsvFile, ReadsAsTheTextDoes) {
  const std::string text = Recording(OneOfEachKind());
  // Reading from a file must give the same reports as parsing the same text.
  const TTelemetryCsv csv = ReadTelemetryCsv(Write(text));
  EXPECT_TRUE(csv.errors.empty());
  EXPECT_EQ(csv.reports, ParseTelemetryCsv(text).reports);
}

TEST_F(TelemetryCsvFile, ALineTooLongIsNamedAndPassedOver) {
  const std::vector<TTelemetryReport> reports = OneOfEachKind();
  std::string text = TelemetryCsvHeader();
  AppendTelemetryCsvRow(text, reports[0]);
  text += "5,encoder," + std::string(TTelemetryCsv::MaxLineBytes, '1') + "\r\n";
  AppendTelemetryCsvRow(text, reports[1]);
  const TTelemetryCsv csv = ReadTelemetryCsv(Write(text));
  EXPECT_EQ(csv.errors, std::vector<std::string>{"line 3: longer than the 16384 bytes a row can be"});
  EXPECT_EQ(csv.reports.size(), 2u);
}

// A genuine recording beyond the bound is refused before its rows are read: memory stays bounded
// whatever the file's size.
TEST_F(TelemetryCsvFile, ARecordingTooLargeIsRefused) {
  std::string text = TelemetryCsvHeader();
  AppendTelemetryCsvRow(text, OneOfEachKind()[0]);
  // One byte over MaxFileBytes. A single real row is enough, since the size alone must refuse the
  // file before any row is read.
  const TTelemetryCsv csv = ReadTelemetryCsv(Write(text, TTelemetryCsv::MaxFileBytes + 1));
  EXPECT_TRUE(csv.reports.empty());
  EXPECT_EQ(csv.errors, std::vector<std::string>{"too large to replay: a recording can be at most 256 MB"});
}

TEST(TelemetryCsv, LineEndsOfEitherKindAndBlankLinesRead) {
  std::string text = Recording(OneOfEachKind());
  // Erasing each "\r" turns every CRLF into LF. The search restarts at `at`, where the "\n" now
  // sits, so no line end is skipped. The two extra newlines leave blank lines at the end.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  text += "\n\n";
  const TTelemetryCsv csv = ParseTelemetryCsv(text);
  EXPECT_TRUE(csv.errors.empty());
  EXPECT_EQ(csv.reports.size(), 6u);
}

}  // namespace
}  // namespace brevak
