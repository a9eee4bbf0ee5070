#include "wheelbase/uFunctions.h"

#include <algorithm>
#include <limits>

namespace brevak {

int32_t map(int32_t x, int32_t inMin, int32_t inMax, int32_t outMin, int32_t outMax) {
  // Differences and product in unsigned 32-bit arithmetic: the same bits as two's-complement int32,
  // without signed overflow.
  const auto wrap = [](uint32_t v) { return static_cast<int32_t>(v); };
  const int32_t product = wrap((uint32_t(x) - uint32_t(inMin)) * (uint32_t(outMax) - uint32_t(outMin)));
  const int32_t inSpan = wrap(uint32_t(inMax) - uint32_t(inMin));
  if (inSpan == 0) return outMin;

  const double result = double(product) / double(inSpan) + double(outMin);
  constexpr double lowest = std::numeric_limits<int32_t>::min();
  constexpr double highest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(result, lowest, highest));  // the cast truncates toward zero
}

int32_t constrain(int32_t x, int32_t lo, int32_t hi) {
  int32_t result = x;
  if (result >= hi) result = hi;
  if (result <= lo) result = lo;
  return result;
}

}  // namespace brevak
