#pragma once
// A piece of a file quoted in a message: a file picked by mistake may hold a "field" of megabytes,
// and the message box should still hold a line, not the field.

#include <cstddef>
#include <string>
#include <string_view>

namespace brevak {

inline constexpr std::size_t MaxQuotedChars = 40;

// `text` as a message quotes it: whole up to MaxQuotedChars characters (UTF-8), beyond that cut
// there and ended with "…".
std::string CappedInput(std::string_view text);

}  // namespace brevak
