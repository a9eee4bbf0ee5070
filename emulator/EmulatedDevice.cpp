/*
 * Emulates HID devices for tests. Each device lists its interfaces under paths unique to its
 * instance, gives every opened connection its own input queue, records each output report it
 * accepts, and feeds input reports to every open queue of an interface. One mutex guards all
 * state, and one condition variable wakes readers, waiters and tests on any change. A change to
 * the plugged state or to access sets FListChanged, and Unlock notifies the watch only after the
 * mutex is released. Switches make replies drop, hold, duplicate or shorten, and make writes fail
 * or unplug the device. An optional clock thread replugs a vanished device and runs a subclass's
 * timed events.
 */
#include "emulator/EmulatedDevice.h"

#include <algorithm>
#include <atomic>

#include "emulator/EmulatedHidWatch.h"
#include "wheelbase/uPacket.h"

namespace brevak {

namespace {

// Gives each device, on any thread, its own instance number for its paths.
std::atomic<uint64_t> NextInstance{1};

std::vector<uint8_t> ZeroFilled(std::span<const uint8_t> content) {
  // Content is padded with zeros up to EmulatedInputReportSize; longer content is kept whole.
  std::vector<uint8_t> report(std::max(content.size(), EmulatedInputReportSize), 0);
  std::copy(content.begin(), content.end(), report.begin());
  return report;
}

}  // namespace

// One opened interface. Holds the device, so a connection the program keeps never dangles.
class EmulatedDevice::TConnection final : public IHidConnection {
 public:
  TConnection(std::shared_ptr<EmulatedDevice> device, int interfaceNumber, bool readWrite,
              std::shared_ptr<TInputQueue> queue)
      : FDevice(std::move(device)), FInterface(interfaceNumber), FReadWrite(readWrite), FQueue(std::move(queue)) {}
  // Closing marks the queue gone and takes it out of its interface, so no more reports are fed to
  // it.
  ~TConnection() override { FDevice->Close(FQueue); }

  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    return FDevice->ReadInput(*FQueue, buffer, timeoutMs);
  }
  bool ReadCancellable() const override { return true; }
  void CancelRead() override { FDevice->CancelRead(*FQueue); }
  int Write(std::span<const uint8_t> report) override {
    // A read-only connection fails every write with -1 without reaching the device.
    return FReadWrite ? FDevice->WriteOutput(*FQueue, FInterface, report) : -1;
  }

 private:
  const std::shared_ptr<EmulatedDevice> FDevice;
  const int FInterface;
  const bool FReadWrite;
  const std::shared_ptr<TInputQueue> FQueue;
};

EmulatedDevice::EmulatedDevice(uint16_t vendorId, uint16_t productId, QString productName,
                               std::vector<TInterfaceTraits> interfaces, int commandInterface)
    : FVendorId(vendorId),
      FProductId(productId),
      FProductName(std::move(productName)),
      FCommandInterface(commandInterface),
      FInstance(NextInstance++) {
  for (const TInterfaceTraits& traits : interfaces) FInterfaces.push_back({traits, {}});
}

EmulatedDevice::~EmulatedDevice() { StopClock(); }

std::string EmulatedDevice::Path(int interfaceNumber) const {
  // For example, instance 3 and interface 1 give "emulated/3/if1".
  return "emulated/" + std::to_string(FInstance) + "/if" + std::to_string(interfaceNumber);
}

std::vector<THidDeviceInfo> EmulatedDevice::Interfaces() const {
  std::vector<THidDeviceInfo> list;
  for (const TInterface& i : FInterfaces) {
    THidDeviceInfo info;
    info.path = Path(i.traits.number);
    info.vendorId = FVendorId;
    info.productId = FProductId;
    info.interfaceNumber = i.traits.number;
    info.productName = FProductName;
    info.outputReportByteLength = i.traits.outputReportByteLength;
    list.push_back(std::move(info));
  }
  return list;
}

// --- Plugging --------------------------------------------------------------------------------

void EmulatedDevice::Plug() {
  TLock lock(FMutex);
  // A manual plug cancels any return that Vanish has scheduled.
  FReturnAt.reset();
  PlugLocked();
  // Sends the watch's notice outside the mutex, and only if the list changed.
  Unlock(lock);
}

void EmulatedDevice::Unplug() {
  TLock lock(FMutex);
  // A manual unplug also cancels any return that Vanish has scheduled.
  FReturnAt.reset();
  UnplugLocked();
  Unlock(lock);
}

bool EmulatedDevice::IsPlugged() const {
  TLock lock(FMutex);
  return FPlugged;
}

void EmulatedDevice::Vanish(std::chrono::milliseconds backAfter) {
  TLock lock(FMutex);
  VanishLocked(backAfter);
  Unlock(lock);
}

bool EmulatedDevice::WaitUntilPlugged(std::chrono::milliseconds timeout) const {
  TLock lock(FMutex);
  // Returns false if the timeout passes while the device is still unplugged.
  return FChanged.wait_for(lock, timeout, [this] { return FPlugged; });
}

int EmulatedDevice::OpenConnectionCount(int interfaceNumber) const {
  TLock lock(FMutex);
  const TInterface* i = FindInterface(interfaceNumber);
  return i ? static_cast<int>(i->open.size()) : 0;
}

void EmulatedDevice::PlugLocked() {
  // Plugging a plugged device changes nothing and sends no notice.
  if (FPlugged) return;
  FPlugged = true;
  FListChanged = true;
  FChanged.notify_all();
}

void EmulatedDevice::UnplugLocked() {
  if (!FPlugged) return;
  FPlugged = false;
  FListChanged = true;
  for (TInterface& i : FInterfaces) {
    // Every open queue is marked gone, so its reads return -1 from then on. Connections must be
    // opened again after a replug.
    for (const auto& queue : i.open) queue->gone = true;
    i.open.clear();
  }
  OnUnplugged();
  FChanged.notify_all();
}

void EmulatedDevice::VanishLocked(std::chrono::milliseconds backAfter) {
  UnplugLocked();
  // The return time counts from now. Waking the clock makes it take the new deadline into account.
  FReturnAt = TClock::now() + backAfter;
  WakeClockLocked();
}

void EmulatedDevice::Unlock(TLock& lock) {
  // The flag is cleared and the watch copied while the mutex is still held, so the copy keeps the
  // watch alive after unlocking.
  const bool changed = std::exchange(FListChanged, false);
  const std::shared_ptr<EmulatedHidWatch> watch = FWatch;
  lock.unlock();
  if (changed && watch) watch->Notify();
}

void EmulatedDevice::SetWatch(std::shared_ptr<EmulatedHidWatch> watch) {
  TLock lock(FMutex);
  FWatch = std::move(watch);
}

// --- Connections -----------------------------------------------------------------------------

std::unique_ptr<IHidConnection> EmulatedDevice::Open(const std::shared_ptr<EmulatedDevice>& device,
                                                     int interfaceNumber, bool readWrite) {
  TLock lock(device->FMutex);
  TInterface* i = device->FindInterface(interfaceNumber);
  // Returns nullptr when the device is unplugged or has no such interface.
  if (!device->FPlugged || !i) return nullptr;
  // Read-write access is refused when the interface never allows it, or when the refusal switch is
  // on and this is the command interface. Read-only opens still succeed.
  const bool refused = !i->traits.allowsReadWrite ||
                       (device->FRefuseReadWrite && interfaceNumber == device->FCommandInterface);
  if (readWrite && refused) return nullptr;
  auto queue = std::make_shared<TInputQueue>();
  i->open.push_back(queue);
  // The connection holds the device's shared pointer, which is why Open takes that pointer instead
  // of running on this.
  return std::make_unique<TConnection>(device, interfaceNumber, readWrite, std::move(queue));
}

void EmulatedDevice::Close(const std::shared_ptr<TInputQueue>& queue) {
  TLock lock(FMutex);
  queue->gone = true;
  for (TInterface& i : FInterfaces) std::erase(i.open, queue);
}

int EmulatedDevice::ReadInput(TInputQueue& queue, std::span<uint8_t> buffer, int timeoutMs) {
  TLock lock(FMutex);
  // A negative timeout waits without limit. A timeout that passes with nothing ready returns 0.
  const auto ready = [&queue] { return queue.gone || queue.readCancelled || !queue.reports.empty(); };
  if (timeoutMs < 0)
    FChanged.wait(lock, ready);
  else if (!FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
    return 0;
  // A closed or unplugged queue wins over a cancel and returns -1. The cancel flag is never
  // cleared, so later reads on this queue also return 0 at once.
  if (queue.gone) return -1;
  if (queue.readCancelled) return 0;
  const std::vector<uint8_t> report = std::move(queue.reports.front());
  queue.reports.pop_front();
  // A buffer smaller than the report gets only its first bytes, and the rest is lost. For example,
  // a 64-byte report read into 32 bytes returns 32.
  const size_t n = std::min(buffer.size(), report.size());
  std::copy_n(report.begin(), n, buffer.begin());
  return static_cast<int>(n);
}

void EmulatedDevice::CancelRead(TInputQueue& queue) {
  TLock lock(FMutex);
  queue.readCancelled = true;
  FChanged.notify_all();
}

int EmulatedDevice::WriteOutput(TInputQueue& queue, int interfaceNumber, std::span<const uint8_t> report) {
  TLock lock(FMutex);
  // A closed queue, the fail switch or an empty report gives -1, and nothing is recorded.
  if (queue.gone || FFailWrites || report.empty()) return -1;
  if (FFailNextWrites > 0) {
    --FFailNextWrites;
    return -1;
  }
  // Sequence numbers start at 1 and grow with each accepted report.
  FReceived.push_back({++FSequence, TClock::now(), interfaceNumber, {report.begin(), report.end()}});
  FChanged.notify_all();
  HandleOutputReport(interfaceNumber, report);
  // Counts down on accepted reports only. With a count of 2, the second accepted write unplugs the
  // device and still returns its full size.
  if (FUnplugAfter > 0 && --FUnplugAfter == 0) {
    FReturnAt.reset();
    UnplugLocked();
  }
  Unlock(lock);
  return static_cast<int>(report.size());
}

EmulatedDevice::TInterface* EmulatedDevice::FindInterface(int interfaceNumber) {
  for (TInterface& i : FInterfaces)
    if (i.traits.number == interfaceNumber) return &i;
  return nullptr;
}

const EmulatedDevice::TInterface* EmulatedDevice::FindInterface(int interfaceNumber) const {
  // The const lookup reuses the non-const one and hands back a const pointer.
  return const_cast<EmulatedDevice*>(this)->FindInterface(interfaceNumber);
}

// --- Received reports ------------------------------------------------------------------------

std::vector<TReceivedReport> EmulatedDevice::Received() const {
  TLock lock(FMutex);
  return FReceived;
}

size_t EmulatedDevice::ReceivedCount() const {
  TLock lock(FMutex);
  return FReceived.size();
}

void EmulatedDevice::ClearReceived() {
  TLock lock(FMutex);
  FReceived.clear();
}

bool EmulatedDevice::WaitForReceived(size_t count, std::chrono::milliseconds timeout) const {
  TLock lock(FMutex);
  return FChanged.wait_for(lock, timeout, [&] { return FReceived.size() >= count; });
}

std::vector<uint8_t> EmulatedDevice::AcknowledgedIds() const {
  TLock lock(FMutex);
  std::vector<uint8_t> ids;
  for (const TReceivedReport& r : FReceived)
    if (const auto packet = ParsePacket(r.bytes); packet && packet->operation == TOperation::Ack)
      ids.push_back(packet->id);
  return ids;
}

// --- Input reports ---------------------------------------------------------------------------

void EmulatedDevice::QueueLocked(int interfaceNumber, const std::vector<uint8_t>& report) {
  TInterface* i = FindInterface(interfaceNumber);
  if (!FPlugged || !i) return;
  for (const auto& queue : i->open)
    if (queue->reports.size() < EmulatedInputQueueCapacity) queue->reports.push_back(report);
  FChanged.notify_all();
}

void EmulatedDevice::SendReportLocked(int interfaceNumber, std::span<const uint8_t> content) {
  QueueLocked(interfaceNumber, ZeroFilled(content));
}

void EmulatedDevice::SendReplyLocked(int interfaceNumber, std::span<const uint8_t> header,
                                     std::span<const uint8_t> payload) {
  if (FDropReplies > 0) {
    --FDropReplies;
    return;
  }
  std::vector<uint8_t> report(header.begin(), header.end());
  if (FShortReplies) {
    // Short replies carry the header plus at most the set number of payload bytes, with no
    // padding. For example, a limit of 4 with a 10-byte payload gives the header and 4 bytes.
    report.insert(report.end(), payload.begin(), payload.begin() + std::min(*FShortReplies, payload.size()));
  } else {
    report.insert(report.end(), payload.begin(), payload.end());
    report = ZeroFilled(report);
  }
  if (FHoldReplies > 0) {
    --FHoldReplies;
    // Held replies skip duplication; each is queued once when released.
    FHeldReplies.emplace_back(interfaceNumber, std::move(report));
    return;
  }
  QueueLocked(interfaceNumber, report);
  if (FDuplicateReplies) QueueLocked(interfaceNumber, report);
}

bool EmulatedDevice::InjectInputReport(int interfaceNumber, std::span<const uint8_t> report) {
  TLock lock(FMutex);
  // Injection is all or nothing: if any open queue is full, it returns false and no queue gets the
  // report. While the device is unplugged, it returns true even though nothing is queued.
  if (const TInterface* i = FindInterface(interfaceNumber))
    for (const auto& queue : i->open)
      if (queue->reports.size() >= EmulatedInputQueueCapacity) return false;
  QueueLocked(interfaceNumber, {report.begin(), report.end()});
  return true;
}

void EmulatedDevice::InjectGarbageReport(int interfaceNumber, uint8_t reportId, size_t length, uint32_t seed) {
  // A length of 0 still gives one byte, the report id. The other bytes come from xorshift32, so
  // the same seed always gives the same report.
  std::vector<uint8_t> report(std::max<size_t>(length, 1));
  report[0] = reportId;
  uint32_t state = seed ? seed : 1;  // xorshift32 never leaves zero
  for (size_t i = 1; i < report.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    report[i] = static_cast<uint8_t>(state);
  }
  InjectInputReport(interfaceNumber, report);
}

// --- Misbehaviour ----------------------------------------------------------------------------

void EmulatedDevice::DropNextReplies(int count) {
  TLock lock(FMutex);
  // Negative counts become 0, and a new count replaces whatever is left of the old one.
  FDropReplies = std::max(count, 0);
}

void EmulatedDevice::HoldNextReplies(int count) {
  TLock lock(FMutex);
  FHoldReplies = std::max(count, 0);
}

void EmulatedDevice::ReleaseHeldReplies() {
  TLock lock(FMutex);
  // Released replies obey queue capacity and the plugged state; while unplugged, they are lost.
  for (const auto& [interfaceNumber, report] : FHeldReplies) QueueLocked(interfaceNumber, report);
  FHeldReplies.clear();
}

void EmulatedDevice::SetDuplicateReplies(bool on) {
  TLock lock(FMutex);
  FDuplicateReplies = on;
}

void EmulatedDevice::SetShortReplies(std::optional<size_t> payloadBytes) {
  TLock lock(FMutex);
  FShortReplies = payloadBytes;
}

void EmulatedDevice::SetFailWrites(bool on) {
  TLock lock(FMutex);
  FFailWrites = on;
}

void EmulatedDevice::FailNextWrites(int count) {
  TLock lock(FMutex);
  // Not clamped: a count of 0 or less fails no writes, because WriteOutput only acts when it is
  // above 0.
  FFailNextWrites = count;
}

// A change of access comes with a notice, as udev's "change" event does when a device's
// permissions are set again.
void EmulatedDevice::SetRefuseReadWrite(bool on) {
  TLock lock(FMutex);
  // A notice goes out only when the setting actually changes.
  FListChanged = FRefuseReadWrite != on;
  FRefuseReadWrite = on;
  Unlock(lock);
}

void EmulatedDevice::UnplugAfterReceiving(size_t count) {
  TLock lock(FMutex);
  // A count of 0 turns the unplug off.
  FUnplugAfter = count;
}

// --- Clock -----------------------------------------------------------------------------------

void EmulatedDevice::StartClock() {
  // EmulatedGenericDevice stops the clock in its own destructor, as well as the base destructor,
  // so the thread ends before the subclass is torn down.
  FClock = std::jthread([this](std::stop_token stop) { ClockLoop(stop); });
}

void EmulatedDevice::StopClock() {
  // Stopping a clock that never started, or stopping it twice, does nothing.
  if (!FClock.joinable()) return;
  FClock.request_stop();
  FClock.join();
}

void EmulatedDevice::WakeClockLocked() {
  // The kick makes the loop wake and work out its deadline again, even before any deadline has
  // passed.
  FClockKicked = true;
  FClockWake.notify_all();
}

void EmulatedDevice::ClockLoop(std::stop_token stop) {
  TLock lock(FMutex);
  while (!stop.stop_requested()) {
    std::optional<TClock::time_point> due = NextTimedEvent();
    // The loop waits for whichever comes first: the subclass's next timed event or the vanished
    // device's return.
    if (FReturnAt && (!due || *FReturnAt < *due)) due = FReturnAt;
    FClockKicked = false;
    const auto kicked = [this] { return FClockKicked; };
    if (due)
      FClockWake.wait_until(lock, stop, *due, kicked);
    else
      FClockWake.wait(lock, stop, kicked);
    if (stop.stop_requested()) break;
    const TClock::time_point now = TClock::now();
    if (FReturnAt && now >= *FReturnAt) {
      FReturnAt.reset();
      PlugLocked();
    }
    RunTimedEvents(now);
    // Unlock lets the watch hear of a replug outside the mutex. The mutex is taken again before
    // the next round.
    Unlock(lock);
    lock.lock();
  }
}

// --- A silent device -------------------------------------------------------------------------

EmulatedGenericDevice::EmulatedGenericDevice(uint16_t vendorId, uint16_t productId, QString productName,
                                             uint16_t outputReportByteLength)
    : EmulatedDevice(vendorId, productId, std::move(productName), {{0, outputReportByteLength, true}}, 0) {
  StartClock();
}

EmulatedGenericDevice::~EmulatedGenericDevice() { StopClock(); }

}  // namespace brevak
