#pragma once
// Field-by-field little-endian coding of the packed payload records. Every record lists its
// fields once, in wire order, in a member template
//
//   template <class F> constexpr void VisitFields(F&& f) { qFactor = f("qFactor", qFactor); ... }
//
// The visitor receives each field's name and value and returns the value to store back. Fields
// travel by value because a reference to a field of a packed record may be misaligned. One list
// serves decoding, encoding and anything else that walks the fields (the debug log, for one); to
// walk a const record, visit a copy.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "wheelbase/uLittleEndian.h"

namespace brevak::detail {

template <class T>
struct IsByteArray : std::false_type {};
template <size_t N>
struct IsByteArray<std::array<uint8_t, N>> : std::true_type {};

template <class T>
T ReadField(std::span<const uint8_t> body, size_t offset) {
  if constexpr (IsByteArray<T>::value) {
    T bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = le::Get<uint8_t>(body, offset + i);
    return bytes;
  } else {
    return le::Get<T>(body, offset);
  }
}

template <class T>
void WriteField(std::span<uint8_t> out, size_t offset, const T& value) {
  if constexpr (IsByteArray<T>::value) {
    for (size_t i = 0; i < value.size(); ++i) le::Put<uint8_t>(out, offset + i, value[i]);
  } else {
    le::Put<T>(out, offset, value);
  }
}

// Reads the fields from exactly sizeof(R) bytes.
template <class R>
R DecodeFields(std::span<const uint8_t, sizeof(R)> bytes) {
  R record{};
  size_t offset = 0;
  record.VisitFields([&]<class V>(std::string_view, V) {
    const V value = ReadField<V>(bytes, offset);
    offset += sizeof(V);
    return value;
  });
  return record;
}

// A body shorter than the record reads as if padded with zeros; bytes past the record are ignored.
// The length is decided here once, so the field reads work on a view of known size.
template <class R>
R DecodeRecord(std::span<const uint8_t> body) {
  if (body.size() >= sizeof(R)) return DecodeFields<R>(body.template first<sizeof(R)>());
  std::array<uint8_t, sizeof(R)> padded{};
  std::copy(body.begin(), body.end(), padded.begin());
  return DecodeFields<R>(padded);
}

template <class R>
std::array<uint8_t, sizeof(R)> EncodeRecord(R record) {
  std::array<uint8_t, sizeof(R)> bytes{};
  size_t offset = 0;
  record.VisitFields([&]<class V>(std::string_view, V value) {
    WriteField<V>(bytes, offset, value);
    offset += sizeof(V);
    return value;
  });
  return bytes;
}

// The number of bytes the field list covers; equal to sizeof(R) when no field is missing.
template <class R>
constexpr size_t VisitedSize() {
  R record{};
  size_t size = 0;
  record.VisitFields([&]<class V>(std::string_view, V value) {
    size += sizeof(V);
    return value;
  });
  return size;
}

// Checked once per record: the struct is exactly its wire size, may be copied as bytes, and its
// field list covers every byte.
template <class R, size_t N>
constexpr bool IsWireRecord =
    sizeof(R) == N && std::is_trivially_copyable_v<R> && VisitedSize<R>() == N;

}  // namespace brevak::detail
