#pragma once
// One report the telemetry keeps, records and replays: the wheel base's joystick axes or one of
// its live-statistics replies, with the time it arrived. The record's bytes travel as they came, so
// that handing a report over costs a copy of a few dozen bytes and nothing is decoded on the way.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "protocol/uCatalogue.h"  // TTelemetryKind

namespace brevak {

struct TTelemetryReport {
  static constexpr size_t MaxBodySize = 48;  // the largest record, the effect forces
  int64_t timeUs = 0;
  TTelemetryKind kind = TTelemetryKind::Joystick;
  std::array<uint8_t, MaxBodySize> body{};  // the record's bytes, zero-padded

  // A report of `kind` from a received body: a short body reads as padded with zeros, like the
  // records' own Decode; bytes beyond the record are not kept.
  static TTelemetryReport From(int64_t timeUs, TTelemetryKind kind, std::span<const uint8_t> received);
  std::span<const uint8_t> Body() const;  // the record's bytes, its size long
  bool operator==(const TTelemetryReport&) const = default;
};

// The kind a live-statistics reply of `objectType` is; none for the configuration replies.
std::optional<TTelemetryKind> StatisticsKind(uint8_t objectType);
// The object type a statistics kind's replies carry (0 for the joystick, which is no reply).
uint8_t ObjectTypeOf(TTelemetryKind kind);
// The record size of a kind's body.
size_t BodySize(TTelemetryKind kind);
// The kind's name in a recording ("joystick", "encoder", ...).
std::string_view KindName(TTelemetryKind kind);

}  // namespace brevak
