#pragma once
// Little-endian reads and writes at a byte offset of a buffer. Reads past the end of the buffer
// yield zero bytes (a short device report reads as if padded with zeros); writes past the end are
// a programming error and are not made.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace brevak::le {

template <class T>
T Get(std::span<const uint8_t> bytes, size_t offset) {
  static_assert(std::is_trivially_copyable_v<T>);
  uint8_t raw[sizeof(T)] = {};
  for (size_t i = 0; i < sizeof(T); ++i)
    if (offset < bytes.size() && i < bytes.size() - offset) raw[i] = bytes[offset + i];
  if constexpr (std::is_floating_point_v<T>) {
    using U = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    U bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= U(raw[i]) << (8 * i);
    return std::bit_cast<T>(bits);
  } else if constexpr (std::is_same_v<T, bool>) {
    return raw[0] != 0;
  } else {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = U(v | (U(raw[i]) << (8 * i)));
    return static_cast<T>(v);
  }
}

template <class T>
void Put(std::span<uint8_t> bytes, size_t offset, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return;
  if constexpr (std::is_floating_point_v<T>) {
    using U = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    const U bits = std::bit_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = uint8_t(bits >> (8 * i));
  } else if constexpr (std::is_same_v<T, bool>) {
    bytes[offset] = value ? 1 : 0;
  } else {
    using U = std::make_unsigned_t<T>;
    const U v = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = uint8_t(v >> (8 * i));
  }
}

}  // namespace brevak::le
