// The report descriptor a device hands over is read without leaving its bytes, whatever they are,
// and gives the same facts every time; an output report it finds holds at least one byte besides
// its id byte.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "device/uReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> descriptor(data, size);
  const auto facts = brevak::ParseReportDescriptor(descriptor);
  if (facts != brevak::ParseReportDescriptor(descriptor)) std::abort();
  if (facts && facts->outputReportByteLength == 1) std::abort();
  return 0;
}
