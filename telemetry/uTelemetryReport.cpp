#include "telemetry/uTelemetryReport.h"

#include <algorithm>

#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
// The kinds' names in a recording, in kind order; the statistics kinds' objects are the catalogue's.
constexpr std::array<std::string_view, TelemetryKindCount> KindNames{"joystick", "encoder", "pwm",
                                                                     "calculated", "biquad", "ffb"};

// Walks the rows itself rather than testing FindTelemetryObject's pointer: GCC does not take a
// pointer's test against null as constant in an AddressSanitizer build, and the check below is.
constexpr size_t KindBodySize(TTelemetryKind kind) {
  for (const TObjectRow& row : Objects)
    if (row.telemetry == kind) return row.recordSize;
  return TJoystickReport::Size;  // the joystick is no object
}
static_assert(std::ranges::all_of(std::array{TTelemetryKind::Joystick, TTelemetryKind::Encoder, TTelemetryKind::Pwm,
                                             TTelemetryKind::Calculated, TTelemetryKind::Biquad, TTelemetryKind::Ffb},
                                  [](TTelemetryKind kind) { return KindBodySize(kind) <= TTelemetryReport::MaxBodySize; }));
}  // namespace

TTelemetryReport TTelemetryReport::From(int64_t timeUs, TTelemetryKind kind, std::span<const uint8_t> received) {
  TTelemetryReport report;
  report.timeUs = timeUs;
  report.kind = kind;
  const size_t size = std::min(received.size(), BodySize(kind));
  std::copy_n(received.begin(), size, report.body.begin());
  return report;
}

std::span<const uint8_t> TTelemetryReport::Body() const { return std::span(body).first(BodySize(kind)); }

std::optional<TTelemetryKind> StatisticsKind(uint8_t objectType) {
  const TObjectRow* row = FindReply(TDeviceRole::WheelBase, objectType);
  return row ? row->telemetry : std::nullopt;
}

uint8_t ObjectTypeOf(TTelemetryKind kind) {
  const TObjectRow* row = FindTelemetryObject(kind);
  return row ? row->type : 0;
}
size_t BodySize(TTelemetryKind kind) { return KindBodySize(kind); }
std::string_view KindName(TTelemetryKind kind) { return KindNames[static_cast<size_t>(kind)]; }

}  // namespace brevak
