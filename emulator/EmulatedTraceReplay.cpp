/*
 * Replays a trace's input reports into emulated devices. The constructor resolves each input
 * record to its device once, notes which device interfaces must be open, and moves to the first
 * input record. SendNext injects one report and then skips past output records; Feed and FeedUntil
 * loop over it and stop at a full queue without advancing. TTracePlayer runs Play on its jthread:
 * it waits until the interfaces are open or the open wait passes, then sleeps until each report's
 * trace time and feeds everything due.
 */
#include "emulator/EmulatedTraceReplay.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace brevak {

// Every record starts with a null target, so output records and records whose ids match no device
// stay null.
TTraceReplay::TTraceReplay(std::vector<TTraceRecord> records, std::vector<std::shared_ptr<EmulatedDevice>> devices)
    : FRecords(std::move(records)), FDevices(std::move(devices)), FTargets(FRecords.size(), nullptr) {
  // Each record's device is looked up once: the lookup takes the device's lock.
  std::vector<std::pair<TTraceDevice, EmulatedDevice*>> known;
  for (std::size_t i = 0; i < FRecords.size(); ++i) {
    if (FRecords[i].direction != TTraceDirection::In) continue;
    const TTraceDevice& wanted = FRecords[i].device;
    auto found = std::ranges::find(known, wanted, &std::pair<TTraceDevice, EmulatedDevice*>::first);
    // A miss is cached as a null pair as well, so a device that isn't there is searched for only
    // once, however many records name it.
    if (found == known.end()) found = known.insert(known.end(), {wanted, DeviceFor(wanted)});
    FTargets[i] = found->second;
    // Only matched devices add to FOpenAwaited, each device and interface pair once, so unmatched
    // records never hold up DevicesOpen.
    if (found->second && std::ranges::find(FOpenAwaited, std::pair{found->second, wanted.interfaceNumber}) == FOpenAwaited.end())
      FOpenAwaited.emplace_back(found->second, wanted.interfaceNumber);
  }
  SkipToInput();
}

void TTraceReplay::SkipToInput() {
  while (FNext < FRecords.size() && FRecords[FNext].direction != TTraceDirection::In) ++FNext;
}

EmulatedDevice* TTraceReplay::DeviceFor(const TTraceDevice& wanted) const {
  for (const auto& device : FDevices) {
    if (device->VendorId() != wanted.vendorId || device->ProductId() != wanted.productId) continue;
    const auto interfaces = device->Interfaces();
    if (std::ranges::any_of(interfaces, [&](const THidDeviceInfo& info) { return info.interfaceNumber == wanted.interfaceNumber; }))
      return device.get();
  }
  return nullptr;
}

// Precondition: FNext indexes an input record, which the constructor and SkipToInput keep true;
// callers check AtEnd or NextTime first.
TTraceReplay::TSent TTraceReplay::SendNext() {
  const std::size_t index = FNext;
  EmulatedDevice* target = FTargets[index];
  // A refused injection leaves FNext where it is, so the same record is tried again by the next
  // call.
  if (target && !target->InjectInputReport(FRecords[index].device.interfaceNumber, FRecords[index].bytes))
    return TSent::QueueFull;
  ++FNext;
  SkipToInput();
  if (target) return TSent::Taken;
  ++FUnmatched;
  return TSent::Unmatched;
}

bool TTraceReplay::DevicesOpen() const {
  return std::ranges::all_of(FOpenAwaited, [](const auto& target) { return target.first->OpenConnectionCount(target.second) > 0; });
}

std::size_t TTraceReplay::Feed(std::size_t count) {
  std::size_t sent = 0;
  for (std::size_t i = 0; i < count && !AtEnd(); ++i) {
    const TSent result = SendNext();
    if (result == TSent::QueueFull) break;
    sent += result == TSent::Taken ? 1 : 0;
  }
  return sent;
}

std::size_t TTraceReplay::FeedUntil(std::chrono::microseconds traceTime) {
  std::size_t sent = 0;
  // The loop stops at the first record later than traceTime, even if a later record has an earlier
  // time stamp.
  while (NextTime() && *NextTime() <= traceTime) {
    const TSent result = SendNext();
    if (result == TSent::QueueFull) break;
    sent += result == TSent::Taken ? 1 : 0;
  }
  return sent;
}

std::optional<std::chrono::microseconds> TTraceReplay::NextTime() const {
  if (FNext >= FRecords.size()) return std::nullopt;
  return std::chrono::microseconds(FRecords[FNext].timeUs);
}

TTracePlayer::TTracePlayer(TTraceReplay replay, TNotices notices, std::chrono::milliseconds openWait)
    : FReplay(std::move(replay)),
      FNotices(std::move(notices)),
      FOpenWait(openWait),
      FThread([this](std::stop_token stop) { Play(std::move(stop)); }) {}

void TTracePlayer::Play(std::stop_token stop) {
  using TClock = std::chrono::steady_clock;
  std::mutex lock;
  std::condition_variable_any wake;  // only the stop request wakes it early
  const auto sleepUntil = [&](TClock::time_point until) {
    std::unique_lock guard(lock);
    // The predicate never holds, so the wait ends only at the deadline or on a stop request; the
    // return value tells the caller whether to go on.
    wake.wait_until(guard, stop, until, [] { return false; });
    return !stop.stop_requested();
  };
  // The devices are looked at now and then until the program has opened them.
  const TClock::time_point giveUp = TClock::now() + FOpenWait;
  // If the open wait runs out first, playing starts anyway.
  while (!FReplay.DevicesOpen() && TClock::now() < giveUp)
    if (!sleepUntil(TClock::now() + std::chrono::milliseconds(50))) return;
  const TClock::time_point start = TClock::now();
  if (FNotices.started) FNotices.started();
  TClock::time_point earliest = start;
  while (const auto next = FReplay.NextTime()) {
    // Example: a record stamped 2000 µs is sent once start plus 2 ms has passed. After a full
    // queue, earliest holds the retry back a millisecond so the loop doesn't spin.
    if (!sleepUntil(std::max(start + *next, earliest))) return;
    FReplay.FeedUntil(std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - start));
    // A report still due waits for the program to read: a millisecond before it is tried again.
    earliest = TClock::now() + std::chrono::milliseconds(1);
  }
  // Reached only when every record has been sent; a stop request returns earlier without calling
  // ended.
  if (FNotices.ended) FNotices.ended(FReplay.Unmatched());
}

}  // namespace brevak
