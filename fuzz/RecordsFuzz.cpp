// Payload records read from whatever a device sends: the first byte picks the record, the rest is
// the body. Reading never leaves the body (the sanitizers watch), a short body reads as if padded
// with zeros, and the record written back carries exactly the bytes it was read from, except that
// a Boolean comes back as 0 or 1.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "wheelbase/uWheelBase.h"

namespace {

using namespace brevak;

using TRecords = std::tuple<TFirmwareVersion, TJoystickConfig, TMotorConfig, TWheelBaseConfig,
                            TUserEffectConfig, TGeneralConfig, TEncoderReport, TPWMReport,
                            TCalculatedData, TBiquadReport, TFFBReport, TJoystickReport,
                            TShifterConfig, TShifterPosReport>;

template <class R>
void Check(std::span<const uint8_t> body) {
  const R record = R::Decode(body);
  const std::array<uint8_t, R::Size> written = record.Encode();

  std::array<uint8_t, R::Size> expected{};
  std::copy_n(body.begin(), std::min(body.size(), R::Size), expected.begin());
  R fields = record;
  size_t offset = 0;
  fields.VisitFields([&]<class V>(std::string_view, V value) {
    if constexpr (std::is_same_v<V, bool>) expected[offset] = expected[offset] != 0;
    offset += sizeof(V);
    return value;
  });
  if (written != expected) std::abort();
  // Bytes past the record are not part of it.
  if (R::Decode(expected).Encode() != written) std::abort();
}

template <size_t... I>
void CheckRecord(size_t which, std::span<const uint8_t> body, std::index_sequence<I...>) {
  ((which == I ? Check<std::tuple_element_t<I, TRecords>>(body) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr size_t count = std::tuple_size_v<TRecords>;
  CheckRecord(data[0] % count, std::span<const uint8_t>(data + 1, size - 1), std::make_index_sequence<count>());
  if (size > 1) {
    // The firmware text is built from any four bytes.
    const std::string text = TFirmwareVersion::Decode(std::span<const uint8_t>(data + 1, size - 1)).ToString();
    if (text.size() < 7 || text.size() > 15) std::abort();
  }
  return 0;
}
