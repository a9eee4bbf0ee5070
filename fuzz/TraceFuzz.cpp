// A protocol trace, whatever the file holds: reading it never reads past the text, and every
// report line it keeps is one a trace can hold (a time from 0 to a week that never goes back, a
// report id at least, an interface number hidapi can give). Read through the bounded line reader
// it reads the same; its messages stay few and short; and its replay's clock, as the player counts
// it, never overflows (the sanitizers watch).

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>

#include "device/uProtocolTrace.h"
#include "emulator/EmulatedTraceReplay.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  const brevak::TTraceContent content = brevak::ParseProtocolTrace(text);
  Require(content.errors.size() <= brevak::MaxTraceErrors + 1);
  for (const QString& error : content.errors) Require(error.size() <= 200);
  int64_t previous = 0;
  for (const brevak::TTraceRecord& record : content.records) {
    Require(record.timeUs >= previous && record.timeUs <= brevak::MaxTraceTimeUs);
    Require(!record.bytes.empty() && record.device.interfaceNumber >= -1);
    previous = record.timeUs;
  }

  if (size <= size_t(brevak::MaxTraceLineBytes)) {
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    const brevak::TTraceContent read = brevak::ReadProtocolTrace(device, QStringLiteral("fuzz"));
    Require(read.records == content.records && read.errors == content.errors);
  }

  // The player waits until its start plus each report's time, on the steady clock.
  brevak::TTraceReplay replay(content.records, {});
  const auto start = std::chrono::steady_clock::now();
  while (const auto next = replay.NextTime()) {
    Require(start + *next >= start);
    replay.Feed(1);
  }
  return 0;
}
