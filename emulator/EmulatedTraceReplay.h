#pragma once
// Plays the input reports of a protocol trace back through emulated devices, as if the devices
// of the trace sent them again: each report goes to the device with the report's vendor and
// product ids, on the report's interface. The trace's output reports are the program's own and
// are passed over. A caller feeds a few reports at a time and lets the program take them (an
// emulated interface holds EmulatedInputQueueCapacity unread reports), or feeds them by their
// time stamps to play the trace at its own pace.
//
//   TTraceReplay replay(ReadProtocolTrace(fileName).records, {wheel, shifter});
//   while (!replay.AtEnd()) { replay.Feed(32); ...let the program read them... }
//
// TTracePlayer plays one at the trace's pace on a thread of its own (the demo's --replay).

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <thread>
#include <functional>
#include <vector>

#include "device/uProtocolTrace.h"
#include "emulator/EmulatedDevice.h"

namespace brevak {

class TTraceReplay {
 public:
  TTraceReplay(std::vector<TTraceRecord> records, std::vector<std::shared_ptr<EmulatedDevice>> devices);

  // Sends the next `count` input reports at most; returns how many a device took. Stops early
  // at a report whose device holds as many unread reports as it can: that one is sent by the next
  // call, so no report is lost.
  std::size_t Feed(std::size_t count);
  // Sends every input report up to `traceTime` after the trace's start, stopping early as Feed
  // does; returns how many a device took.
  std::size_t FeedUntil(std::chrono::microseconds traceTime);
  // When the next input report was read, after the trace's start; nothing at the end.
  std::optional<std::chrono::microseconds> NextTime() const;
  bool AtEnd() const { return !NextTime(); }
  // Input reports passed over because no device given has their ids and interface.
  std::size_t Unmatched() const { return FUnmatched; }
  // Whether every interface that the trace's input reports go to has a connection open, so that
  // nothing sent now is lost.
  bool DevicesOpen() const;

 private:
  enum class TSent { Taken, Unmatched, QueueFull };
  void SkipToInput();
  TSent SendNext();
  // The device given for a record's ids and interface; null when there is none.
  EmulatedDevice* DeviceFor(const TTraceDevice& device) const;

  std::vector<TTraceRecord> FRecords;
  std::vector<std::shared_ptr<EmulatedDevice>> FDevices;
  std::vector<EmulatedDevice*> FTargets;  // per record: the device its input report goes to
  std::vector<std::pair<EmulatedDevice*, int>> FOpenAwaited;  // the interfaces DevicesOpen looks at
  std::size_t FNext = 0;
  std::size_t FUnmatched = 0;
};

// Plays a replay on a thread of its own: once the devices are open (or after `openWait`, for a
// device the program never opens), each input report when as much time has passed as in the
// trace. Stops when destroyed.
class TTracePlayer {
 public:
  // Called on the player's thread: when the first report is due, and when the last has been sent
  // (with the number of reports no device took); not when the player is stopped before.
  struct TNotices {
    std::function<void()> started;
    std::function<void(std::size_t unmatched)> ended;
  };
  explicit TTracePlayer(TTraceReplay replay, TNotices notices = {},
                        std::chrono::milliseconds openWait = std::chrono::seconds(10));

 private:
  void Play(std::stop_token stop);

  TTraceReplay FReplay;
  const TNotices FNotices;
  const std::chrono::milliseconds FOpenWait;
  std::jthread FThread;  // last: it uses the members above
};

}  // namespace brevak
