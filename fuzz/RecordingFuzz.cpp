// A telemetry recording, whatever the file holds: read from its text and through the bounded line
// reader alike, every row kept has a time from 0 to a week that never goes back, a message quotes
// at most a few dozen characters of the file, and replaying the rows, jumping about in them and
// drawing the time grid never overflows (the sanitizers watch) nor runs away.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <QBuffer>

#include "telemetry/TTelemetryPlot.h"
#include "telemetry/uTelemetryCsv.h"
#include "telemetry/uTelemetryData.h"
#include "telemetry/uTelemetryReplay.h"

namespace {

using namespace brevak;

void Require(bool condition) {
  if (!condition) std::abort();
}

// The longest message: its own words, the numbers it names and a quote of the file, cut (40
// characters of up to 4 bytes each).
constexpr size_t MaxMessageBytes = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TTelemetryCsv csv = ParseTelemetryCsv(text);
  Require(csv.errors.size() <= TTelemetryCsv::MaxErrors + 1);
  for (const std::string& error : csv.errors) Require(error.size() <= MaxMessageBytes);
  int64_t previous = 0;
  for (const TTelemetryReport& report : csv.reports) {
    Require(report.timeUs >= previous && report.timeUs <= TTelemetryCsv::MaxTimeUs);
    previous = report.timeUs;
  }

  // Through the line reader the same, as long as no line is too long for it.
  if (size <= TTelemetryCsv::MaxLineBytes) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const TTelemetryCsv read = ReadTelemetryCsv(device);
    Require(read.reports == csv.reports && read.errors == csv.errors);
  }

  if (csv.reports.empty()) return 0;
  TTelemetryReplay replay(csv.reports);
  TTelemetryData plotted;
  const int64_t duration = replay.DurationUs();
  for (const TTelemetryReport& report : replay.PlayTo(duration / 2 + replay.PositionUs())) plotted.Add(report);
  for (const TTelemetryReport& report : replay.JumpTo(duration, TTelemetryData::MaxSpanUs).history) plotted.Add(report);
  const TTimeTicks ticks = TimeTicks(replay.PositionUs() - TTelemetryData::MaxSpanUs, replay.PositionUs() + 1);
  Require(ticks.last - ticks.first <= 20);
  return 0;
}
