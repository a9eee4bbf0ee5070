#include "wheelbase/uDebugJson.h"

#include <charconv>
#include <cmath>

namespace brevak {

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
