#include "telemetry/uTelemetryReport.h"

#include <algorithm>

#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
struct TKindRow {
  TTelemetryKind kind;
  uint8_t objectType;
  size_t size;
  std::string_view name;
};
constexpr std::array<TKindRow, TelemetryKindCount> Kinds{{
    {TTelemetryKind::Joystick, 0, TJoystickReport::Size, "joystick"},
    {TTelemetryKind::Encoder, ObjectType::EncoderReport, TEncoderReport::Size, "encoder"},
    {TTelemetryKind::Pwm, ObjectType::PwmReport, TPWMReport::Size, "pwm"},
    {TTelemetryKind::Calculated, ObjectType::CalculatedData, TCalculatedData::Size, "calculated"},
    {TTelemetryKind::Biquad, ObjectType::BiquadReport, TBiquadReport::Size, "biquad"},
    {TTelemetryKind::Ffb, ObjectType::FfbReport, TFFBReport::Size, "ffb"},
}};
static_assert(std::ranges::all_of(Kinds, [](const TKindRow& row) { return row.size <= TTelemetryReport::MaxBodySize; }));

const TKindRow& Row(TTelemetryKind kind) { return Kinds[static_cast<size_t>(kind)]; }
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
  for (const TKindRow& row : Kinds)
    if (row.kind != TTelemetryKind::Joystick && row.objectType == objectType) return row.kind;
  return std::nullopt;
}

uint8_t ObjectTypeOf(TTelemetryKind kind) { return Row(kind).objectType; }
size_t BodySize(TTelemetryKind kind) { return Row(kind).size; }
std::string_view KindName(TTelemetryKind kind) { return Row(kind).name; }

}  // namespace brevak
