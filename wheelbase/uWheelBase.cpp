#include "wheelbase/uWheelBase.h"

namespace brevak {

std::string TFirmwareVersion::ToString() const {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Only parts after the first get a leading dot, so no trailing dot appears.
    if (i > 0) text += '.';
    text += std::to_string(parts[i]);
  }
  return text;
}

}  // namespace brevak
