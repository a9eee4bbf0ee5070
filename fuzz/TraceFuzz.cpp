// A protocol trace, whatever the file holds: reading it never reads past the text, and every
// report line it keeps is one a trace can hold (a time, a report id at least, an interface number
// hidapi can give).

#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "device/uProtocolTrace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const brevak::TTraceContent content =
      brevak::ParseProtocolTrace(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  for (const brevak::TTraceRecord& record : content.records)
    if (record.timeUs < 0 || record.bytes.empty() || record.device.interfaceNumber < -1) std::abort();
  return 0;
}
