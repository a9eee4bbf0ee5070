#include "wheelbase/uCappedInput.h"

namespace brevak {

std::string CappedInput(std::string_view text) {
  // Cut where a character starts, never inside one: continuation bytes are 10xxxxxx.
  std::size_t chars = 0, cut = 0;
  while (cut < text.size()) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80 && chars++ == MaxQuotedChars) break;
    ++cut;
  }
  std::string capped(text.substr(0, cut));
  if (cut < text.size()) capped += "\u2026";
  return capped;
}

}  // namespace brevak
