#pragma once
// Reads the few facts the access layer needs out of a HID report descriptor.

#include <cstdint>
#include <optional>
#include <span>

namespace brevak {

struct TReportDescriptorFacts {
  // The descriptor declares report ids, so every report starts with its id byte on the wire.
  bool usesReportIds = false;
  // Size of the largest output report in bytes with the leading report id byte (0 when unnumbered),
  // as the system's HID class driver counts it; 0 when there is no output report.
  uint16_t outputReportByteLength = 0;

  bool operator==(const TReportDescriptorFacts&) const = default;
};

// Walks the descriptor's items. The bytes come from the device: nullopt when the descriptor is
// malformed (an item running past the end, a Pop without a Push, a report id above 255).
std::optional<TReportDescriptorFacts> ParseReportDescriptor(std::span<const uint8_t> descriptor);

}  // namespace brevak
