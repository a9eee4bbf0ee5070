#pragma once
// The compact JSON text of a payload record, one line of the debug log:
//   {"period":0,"mode":1,"freq":16800}
// No white space; every field once under its own name; integers in decimal, where unsigned 32-bit
// fields are written as signed 32-bit numbers; booleans true/false; floats widened to double with
// up to 15 significant digits ("." whatever the locale), plain for 0.0001 <= |v| < 1e15 and
// otherwise as mantissa "E" exponent (9.99999974737875E-5), bare NAN, INF and -INF.
//
// The members come in the order of the key table of the serializer whose text the log keeps: keys
// sorted by a 32-bit hash, highest first. The order is worked out from the field names when the
// program is compiled.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "wheelbase/uRecordCodec.h"

namespace brevak {

// The hash of the key table: h = h * 129 + c + 0x9E370001 (mod 2^32) over the key's UTF-16 code
// units, starting at 0. Field names are ASCII, so a byte is a code unit.
constexpr uint32_t JsonKeyHash(std::string_view key) {
  uint32_t h = 0;
  for (const char c : key) h = h * 129u + static_cast<uint8_t>(c) + 0x9E370001u;
  return h;
}

// The text of a float field after widening to double (see above); appended to `out`.
void AppendJsonFloat(std::string& out, double value);
std::string JsonFloatText(double value);

namespace detail {

template <class R>
constexpr size_t JsonFieldCount() {
  R record{};
  size_t count = 0;
  record.VisitFields([&]<class V>(std::string_view, V value) {
    static_assert(!IsByteArray<V>::value, "a record with raw byte groups has no JSON text");
    ++count;
    return value;
  });
  return count;
}

template <class R>
constexpr auto JsonFieldNames() {
  std::array<std::string_view, JsonFieldCount<R>()> names{};
  R record{};
  size_t i = 0;
  record.VisitFields([&]<class V>(std::string_view name, V value) {
    names[i++] = name;
    return value;
  });
  return names;
}

// Field indexes (in wire order) in the order the members are written.
template <class R>
constexpr auto JsonMemberIndexes() {
  constexpr auto names = JsonFieldNames<R>();
  std::array<size_t, names.size()> order{};
  // Insertion sort, highest hash first (std::stable_sort can't run at compile time).
  for (size_t i = 0; i < order.size(); ++i) {
    size_t j = i;
    for (; j > 0 && JsonKeyHash(names[order[j - 1]]) < JsonKeyHash(names[i]); --j) order[j] = order[j - 1];
    order[j] = i;
  }
  return order;
}

// One field's value, kept until the members are written in their order.
struct TJsonValue {
  enum class TKind : uint8_t { Integer, Boolean, Float } kind = TKind::Integer;
  int64_t integer = 0;
  double real = 0;
};

template <class V>
TJsonValue ToJsonValue(V value) {
  if constexpr (std::is_same_v<V, bool>) {
    return {TJsonValue::TKind::Boolean, value ? 1 : 0, 0};
  } else if constexpr (std::is_floating_point_v<V>) {
    return {TJsonValue::TKind::Float, 0, double(value)};
  } else if constexpr (std::is_same_v<V, uint32_t>) {
    return {TJsonValue::TKind::Integer, static_cast<int32_t>(value), 0};  // the key table has no unsigned 32-bit type
  } else {
    static_assert(std::is_integral_v<V> && sizeof(V) <= 4);
    return {TJsonValue::TKind::Integer, value, 0};
  }
}

void AppendJsonMember(std::string& out, std::string_view name, const TJsonValue& value);

// The float text through the standard library's exact 15-digit conversion; AppendJsonFloat takes
// a faster way where it can and must agree with this one.
void AppendJsonFloatExact(std::string& out, double value);

}  // namespace detail

// The field names of a record in the order its JSON text lists them.
template <class R>
constexpr auto JsonMemberOrder() {
  constexpr auto names = detail::JsonFieldNames<R>();
  constexpr auto indexes = detail::JsonMemberIndexes<R>();
  std::array<std::string_view, names.size()> ordered{};
  for (size_t i = 0; i < ordered.size(); ++i) ordered[i] = names[indexes[i]];
  return ordered;
}

// The record's compact JSON text.
template <class R>
std::string DebugJson(R record) {
  static constexpr auto names = detail::JsonFieldNames<R>();
  static constexpr auto indexes = detail::JsonMemberIndexes<R>();
  std::array<detail::TJsonValue, names.size()> values{};
  size_t i = 0;
  record.VisitFields([&]<class V>(std::string_view, V value) {
    values[i++] = detail::ToJsonValue(value);
    return value;
  });
  std::string out;
  out.reserve(32 * names.size());
  out += '{';
  for (const size_t index : indexes) {
    if (out.size() > 1) out += ',';
    detail::AppendJsonMember(out, names[index], values[index]);
  }
  out += '}';
  return out;
}

}  // namespace brevak
