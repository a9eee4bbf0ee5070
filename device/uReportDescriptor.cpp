#include "device/uReportDescriptor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace brevak {

namespace {

// Item types and the tags this parser cares about.
constexpr uint8_t kTypeMain = 0;
constexpr uint8_t kTypeGlobal = 1;
constexpr uint8_t kTagOutput = 0x9;
constexpr uint8_t kTagReportSize = 0x7;
constexpr uint8_t kTagReportId = 0x8;
constexpr uint8_t kTagReportCount = 0x9;
constexpr uint8_t kTagPush = 0xA;
constexpr uint8_t kTagPop = 0xB;
constexpr uint8_t kLongItemPrefix = 0xFE;

// Report lengths travel as 16-bit values; anything longer is clamped.
constexpr uint64_t kMaxReportBits = uint64_t{0xFFFF} * 8;

struct TGlobalState {
  uint64_t reportSize = 0;
  uint64_t reportCount = 0;
  uint8_t reportId = 0;
};

uint32_t ItemData(std::span<const uint8_t> data) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < data.size(); ++i) value |= uint32_t{data[i]} << (8 * i);
  return value;
}

}  // namespace

std::optional<TReportDescriptorFacts> ParseReportDescriptor(std::span<const uint8_t> descriptor) {
  TGlobalState state;
  std::vector<TGlobalState> pushed;
  std::array<uint64_t, 256> outputBits{};  // per report id
  bool usesReportIds = false;

  std::size_t pos = 0;
  while (pos < descriptor.size()) {
    const uint8_t prefix = descriptor[pos];
    if (prefix == kLongItemPrefix) {
      // Long items carry nothing this parser needs: prefix, data size, tag, data.
      if (descriptor.size() - pos < 3) return std::nullopt;
      const std::size_t dataSize = descriptor[pos + 1];
      if (descriptor.size() - pos - 3 < dataSize) return std::nullopt;
      pos += 3 + dataSize;
      continue;
    }
    const std::size_t dataSize = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
    if (descriptor.size() - pos - 1 < dataSize) return std::nullopt;
    const uint8_t type = (prefix >> 2) & 0x3;
    const uint8_t tag = prefix >> 4;
    const uint32_t value = ItemData(descriptor.subspan(pos + 1, dataSize));
    pos += 1 + dataSize;

    if (type == kTypeGlobal) {
      switch (tag) {
        case kTagReportSize: state.reportSize = value; break;
        case kTagReportCount: state.reportCount = value; break;
        case kTagReportId:
          if (value > 0xFF) return std::nullopt;
          state.reportId = static_cast<uint8_t>(value);
          usesReportIds = true;
          break;
        case kTagPush: pushed.push_back(state); break;
        case kTagPop:
          if (pushed.empty()) return std::nullopt;
          state = pushed.back();
          pushed.pop_back();
          break;
        default: break;
      }
    } else if (type == kTypeMain && tag == kTagOutput) {
      // Both factors fit in 32 bits, so the product fits in 64.
      const uint64_t bits = std::min(state.reportSize * state.reportCount, kMaxReportBits);
      uint64_t& total = outputBits[state.reportId];
      total = std::min(total + bits, kMaxReportBits);
    }
  }

  const uint64_t largestBits = *std::ranges::max_element(outputBits);
  TReportDescriptorFacts facts;
  facts.usesReportIds = usesReportIds;
  if (largestBits > 0) {
    // The id byte leads every output report on the wire, 0 when the reports are unnumbered.
    facts.outputReportByteLength = static_cast<uint16_t>(std::min<uint64_t>((largestBits + 7) / 8 + 1, 0xFFFF));
  }
  return facts;
}

}  // namespace brevak
