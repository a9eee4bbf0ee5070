#include "wheelbase/uDebugJson.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace brevak {

namespace {

// 10^0 .. 10^27, each exact in the 64-bit mantissa of the x87 long double (5^27 < 2^64).
constexpr int MaxPow10 = 27;
constexpr auto Pow10 = [] {
  std::array<long double, MaxPow10 + 1> powers{};
  long double p = 1;
  for (long double& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

constexpr uint64_t Lowest15Digits = 100000000000000;  // 10^14
constexpr uint64_t Past15Digits = 1000000000000000;   // 10^15

// Writes the 15 significant digits `n` (10^14 <= n < 10^15) of a value with decimal exponent `e`,
// trailing zeros dropped, plain for -4 <= e < 15 and as mantissa E exponent otherwise.
void AppendDigits(std::string& out, bool negative, uint64_t n, int e) {
  char digits[15];
  for (int i = 14; i >= 0; --i) {
    digits[i] = char('0' + n % 10);
    n /= 10;
  }
  int count = 15;
  while (count > 1 && digits[count - 1] == '0') --count;
  if (negative) out += '-';
  if (e >= -4 && e < 15) {
    if (e >= 0) {
      out.append(digits, size_t(std::min(count, e + 1)));
      out.append(size_t(std::max(0, e + 1 - count)), '0');
      if (count > e + 1) {
        out += '.';
        out.append(digits + e + 1, size_t(count - e - 1));
      }
    } else {
      out += "0.";
      out.append(size_t(-e - 1), '0');
      out.append(digits, size_t(count));
    }
    return;
  }
  out += digits[0];
  if (count > 1) {
    out += '.';
    out.append(digits + 1, size_t(count - 1));
  }
  out += 'E';
  if (e < 0) out += '-';
  char exponent[8];
  const auto result = std::to_chars(exponent, exponent + sizeof exponent, std::abs(e));
  out.append(exponent, result.ptr);
}

// The 15 digits from one scaling in extended precision: exact enough (an error below 10^-4 of the
// last digit) unless the value lies next to a rounding boundary, where it gives up. Values whose
// scaling needs a power of ten beyond 10^27, and platforms without the 64-bit mantissa, give up too.
bool AppendFast(std::string& out, double value) {
  if constexpr (std::numeric_limits<long double>::digits < 64) return false;
  const long double magnitude = std::fabs(static_cast<long double>(value));
  int binaryExponent = 0;
  std::frexp(value, &binaryExponent);
  int e = static_cast<int>(std::floor((binaryExponent - 1) * 0.30102999566398120));  // may be one too low
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int k = 14 - e;
    if (k < -MaxPow10 || k > MaxPow10) return false;
    const long double scaled = k >= 0 ? magnitude * Pow10[size_t(k)] : magnitude / Pow10[size_t(-k)];
    if (scaled >= static_cast<long double>(Past15Digits)) {
      ++e;
      continue;
    }
    if (scaled < static_cast<long double>(Lowest15Digits)) return false;
    const long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5L) < 1e-3L) return false;  // too near the boundary to decide
    uint64_t n = static_cast<uint64_t>(whole) + (fraction > 0.5L ? 1 : 0);
    if (n == Past15Digits) {
      n = Lowest15Digits;
      ++e;
    }
    AppendDigits(out, value < 0, n, e);
    return true;
  }
  return false;
}

}  // namespace

namespace detail {

void AppendJsonFloatExact(std::string& out, double value) {
  // %g with 15 digits already switches notation on the exponent of the rounded value (plain for
  // -4 <= exponent < 15) and drops trailing zeros; only the exponent is written differently:
  // "e-05" becomes "E-5", "e+17" becomes "E17".
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
  const std::string_view written(text, error == std::errc() ? size_t(end - text) : 0);
  const size_t e = written.find('e');
  if (e == std::string_view::npos) {
    out += written;
    return;
  }
  out += written.substr(0, e);
  out += 'E';
  size_t digits = e + 1;
  if (written[digits] == '-') out += '-';
  if (written[digits] == '-' || written[digits] == '+') ++digits;
  while (digits + 1 < written.size() && written[digits] == '0') ++digits;
  out += written.substr(digits);
}

}  // namespace detail

void AppendJsonFloat(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  if (value == 0) {  // -0 as well
    out += '0';
    return;
  }
  // The exact conversion costs a few hundred nanoseconds; the log writes many floats a millisecond.
  if (!AppendFast(out, value)) detail::AppendJsonFloatExact(out, value);
}

std::string JsonFloatText(double value) {
  std::string text;
  AppendJsonFloat(text, value);
  return text;
}

namespace detail {

void AppendJsonMember(std::string& out, std::string_view name, const TJsonValue& value) {
  out += '"';
  out += name;
  out += "\":";
  switch (value.kind) {
    case TJsonValue::TKind::Boolean:
      out += value.integer ? "true" : "false";
      break;
    case TJsonValue::TKind::Float:
      AppendJsonFloat(out, value.real);
      break;
    case TJsonValue::TKind::Integer: {
      char digits[24];
      const auto result = std::to_chars(digits, digits + sizeof digits, value.integer);
      out.append(digits, result.ptr);
      break;
    }
  }
}

}  // namespace detail

}  // namespace brevak
