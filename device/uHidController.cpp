#include "device/uHidController.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <unordered_set>
#include <utility>

#include <QTimer>

namespace brevak {

namespace {

// How often the device list is looked at when the backend gives no notice of changes, and when it
// does (a notice lost, an access granted without one).
constexpr auto kScanInterval = std::chrono::milliseconds(500);
constexpr auto kSafetyNetScanInterval = std::chrono::seconds(10);
// A reader waits this long per read; CheckIn on the main thread waits at most this long for it.
constexpr int kReadTimeoutMs = 100;
// The same for a connection whose read is cancelled when the reader is told to stop: CheckIn
// doesn't wait for the time-out, so an idle device wakes its reader seldom.
constexpr int kCancellableReadTimeoutMs = 5000;
// Larger than any input report a full- or high-speed HID device can send.
constexpr std::size_t kReadBufferSize = 4096;
// The main thread takes at most this many reports in one go, so that a device streaming faster
// than the window keeps up never starves the window's other events.
constexpr int kReportsPerTurn = 64;
// While reports keep coming, the main thread takes them this long after its last turn: a device
// streaming thousands of reports a second then wakes it a few hundred times, not once a report.
constexpr auto kDeliveryPause = std::chrono::milliseconds(4);

QString ExceptionText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

std::vector<THidDeviceInfo> DeduplicatedByPath(std::vector<THidDeviceInfo> list) {
  std::unordered_set<std::string> seen;
  std::erase_if(list, [&](const THidDeviceInfo& info) { return !seen.insert(info.path).second; });
  return list;
}

}  // namespace

// The open connection of a checked-out device. The reader is declared last so that it is stopped
// and joined before the connection closes: never close an interface while a read is in flight.
struct THidDevice::TOpen {
  std::unique_ptr<IHidConnection> connection;
  uint64_t generation = 0;  // tells this check-out apart from every earlier one
  std::atomic<bool> failed = false;  // set by the reader when a read failed: the connection is dead
  std::jthread reader;
};

THidDevice::THidDevice(THidDeviceInfo info) : FInfo(std::move(info)) {}
THidDevice::~THidDevice() = default;

bool THidDevice::WriteFile(const uint8_t* report, uint32_t toWrite, uint32_t& written) {
  written = 0;
  if (!FOpen || !FHasReadWriteAccess || report == nullptr || toWrite == 0) return false;
  const int result = FOpen->connection->Write(std::span<const uint8_t>(report, toWrite));
  if (result < 0) return false;
  written = std::min(static_cast<uint32_t>(result), toWrite);
  return written == toWrite;
}

struct THidController::TImpl {
  TImpl(THidController& owner, std::unique_ptr<IHidBackend> backend, TDeviceFilter ours);
  ~TImpl();

  // Keeps device objects alive while any of the controller's handlers runs: list changes wait,
  // and unplugged devices are freed only when the outermost handler has returned.
  class TBusy {
   public:
    explicit TBusy(TImpl& impl) : FImpl(impl) { ++FImpl.FDepth; }
    ~TBusy() {
      if (--FImpl.FDepth == 0) FImpl.Settle();
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    TImpl& FImpl;
  };

  // One report read and not yet handed to the main thread.
  struct TPosted {
    uint64_t generation;
    quint8 reportId;
    QByteArray data;
    bool droppable;
    QString logLine;
  };

  void Watch(std::stop_token stop);
  void Scan(std::optional<std::vector<THidDeviceInfo>>& last);
  void ReportError(const QString& message);
  void ProbeAccess(std::vector<THidDeviceInfo>& list, const std::optional<std::vector<THidDeviceInfo>>& last);
  void AskRescan();
  void ReaderFailed();
  void ApplyList(std::vector<THidDeviceInfo> list, bool changed);
  void Settle();
  void Post(TPosted report);
  void DeliverPosted();
  void StartReader(THidDevice& device);
  static void ReadReports(std::stop_token stop, TImpl* impl, THidDevice::TOpen* open, const THidDevice* device);
  THidDevice* FindCheckedOut(uint64_t generation) const;
  bool Owns(const THidDevice* device) const;

  THidController& FOwner;

  // Declared before the backend: the backend may call AskRescan from its own thread until it is
  // destroyed.
  std::mutex FWakeLock;
  std::condition_variable_any FWake;
  bool FRescanAsked = false;
  // A reader failed since the last scan: its device may have been unplugged and plugged in again
  // between two scans, which leaves the list as it was, so the next scan is applied regardless.
  std::atomic<bool> FReaderFailed = false;

  std::unique_ptr<IHidBackend> FBackend;
  const TDeviceFilter FOurs;
  TReportFilter FDroppable;  // set before any reader starts; read by the readers
  TReportLine FReportLine;   // the same

  // Reports on their way to the main thread, oldest first; filled by the readers.
  mutable std::mutex FPostedLock;
  std::deque<TPosted> FPosted;
  // How many of them are droppable: with none, a full queue isn't searched for one.
  std::size_t FPostedDroppable = 0;
  // A DeliverPosted call is on its way to the main thread, or FNextDelivery runs.
  bool FDeliveryAsked = false;
  uint64_t FDroppedSinceDelivery = 0;
  uint64_t FDropped = 0;

  std::vector<std::unique_ptr<THidDevice>> FDevices;  // plugged in, in listing order
  std::vector<std::unique_ptr<THidDevice>> FGone;     // unplugged, still checked out or in an event
  std::optional<std::vector<THidDeviceInfo>> FPendingList;  // arrived while a handler ran
  bool FPendingListChanged = false;
  int FDepth = 0;
  uint64_t FNextGeneration = 0;
  std::chrono::milliseconds FScanInterval = kScanInterval;
  QTimer FNextDelivery;  // main thread: the next turn while reports keep coming
  std::jthread FWatcher;
};

THidController::TImpl::TImpl(THidController& owner, std::unique_ptr<IHidBackend> backend, TDeviceFilter ours)
    : FOwner(owner), FBackend(std::move(backend)), FOurs(std::move(ours)) {
  if (FBackend->WatchDevices([this] { AskRescan(); })) FScanInterval = kSafetyNetScanInterval;
  FNextDelivery.setSingleShot(true);
  FNextDelivery.setInterval(kDeliveryPause);
  QObject::connect(&FNextDelivery, &QTimer::timeout, &FOwner, [this] { DeliverPosted(); });
  FWatcher = std::jthread([this](std::stop_token stop) { Watch(std::move(stop)); });
}

THidController::TImpl::~TImpl() {
  FWatcher.request_stop();
  FWatcher.join();
  // Tell every reader at once so that their time-outs run out together, then join and close.
  for (const auto* list : {&FDevices, &FGone}) {
    for (const auto& device : *list) {
      if (device->FOpen) device->FOpen->reader.request_stop();
    }
  }
  FDevices.clear();
  FGone.clear();
}

void THidController::TImpl::AskRescan() {
  {
    std::lock_guard lock(FWakeLock);
    FRescanAsked = true;
  }
  FWake.notify_one();
}

void THidController::TImpl::ReaderFailed() {
  FReaderFailed = true;
  AskRescan();
}

void THidController::TImpl::Watch(std::stop_token stop) {
  std::optional<std::vector<THidDeviceInfo>> last;  // empty until the first scan went out
  QString lastError;
  while (!stop.stop_requested()) {
    // A scan that fails is reported and tried again at the next turn: the watcher never ends
    // before the controller does. The same failure over and over is reported once.
    try {
      Scan(last);
      lastError.clear();
    } catch (...) {
      const QString error = ExceptionText(std::current_exception());
      if (error != lastError) ReportError(QStringLiteral("Looking for HID devices failed: ") + error);
      lastError = error;
    }
    std::unique_lock lock(FWakeLock);
    FWake.wait_for(lock, stop, FScanInterval, [this] { return FRescanAsked; });
    FRescanAsked = false;
  }
}

void THidController::TImpl::Scan(std::optional<std::vector<THidDeviceInfo>>& last) {
  const bool readerFailed = FReaderFailed.exchange(false);  // taken before the scan it asks for
  auto list = DeduplicatedByPath(FBackend->EnumerateDevices());
  ProbeAccess(list, last);
  const bool changed = !last || list != *last;
  if (changed || readerFailed) {
    last = list;
    QMetaObject::invokeMethod(
        &FOwner, [this, list = std::move(list), changed]() mutable { ApplyList(std::move(list), changed); },
        Qt::QueuedConnection);
  }
}

void THidController::TImpl::ReportError(const QString& message) {
  QMetaObject::invokeMethod(&FOwner, [owner = &FOwner, message] { emit owner->OnError(message); },
                            Qt::QueuedConnection);
}

// The window tells the wheel base's interfaces apart by whether they can be written before it takes
// one, so one of our interfaces is opened for reading and writing when it is listed, until that succeeds:
// right after a plug-in the system may not have granted the user access yet. A change of access
// shows as a changed listing, that is as the interface leaving and arriving again.
void THidController::TImpl::ProbeAccess(std::vector<THidDeviceInfo>& list,
                                        const std::optional<std::vector<THidDeviceInfo>>& last) {
  for (THidDeviceInfo& info : list) {
    if (FOurs && !FOurs(info)) continue;  // never opened: stays "not writable"
    const bool writableBefore = last && std::ranges::any_of(*last, [&](const THidDeviceInfo& seen) {
                                  THidDeviceInfo probed = info;
                                  probed.readWriteAccess = true;
                                  return seen.readWriteAccess && probed == seen;
                                });
    info.readWriteAccess = writableBefore || FBackend->Open(info.path, true) != nullptr;
  }
}

void THidController::TImpl::ApplyList(std::vector<THidDeviceInfo> list, bool changed) {
  if (FDepth > 0) {
    FPendingList = std::move(list);
    FPendingListChanged = FPendingListChanged || changed;
    return;
  }
  TBusy busy(*this);

  // An interface whose listing changed under the same path counts as unplugged and plugged anew,
  // and so does one whose connection died: it went away and came back between two scans.
  std::vector<THidDevice*> unplugged;
  for (auto it = FDevices.begin(); it != FDevices.end();) {
    const bool dead = (*it)->FOpen && (*it)->FOpen->failed;
    if (!dead && std::ranges::find(list, (*it)->FInfo) != list.end()) {
      ++it;
      continue;
    }
    (*it)->FPluggedIn = false;
    unplugged.push_back(it->get());
    FGone.push_back(std::move(*it));
    it = FDevices.erase(it);
  }
  for (THidDevice* device : unplugged) emit FOwner.OnDeviceUnplug(device);

  std::vector<std::unique_ptr<THidDevice>> listed;
  std::vector<THidDevice*> arrived;
  listed.reserve(list.size());
  for (auto& info : list) {
    const auto known = std::ranges::find_if(
        FDevices, [&](const auto& device) { return device && device->FInfo == info; });
    if (known != FDevices.end()) {
      listed.push_back(std::move(*known));
    } else {
      listed.push_back(std::unique_ptr<THidDevice>(new THidDevice(std::move(info))));
      arrived.push_back(listed.back().get());
    }
  }
  FDevices = std::move(listed);
  for (THidDevice* device : arrived) emit FOwner.OnArrival(device);
  if (changed || !unplugged.empty() || !arrived.empty()) emit FOwner.OnDeviceChange();
}

// Runs when the outermost handler has returned.
void THidController::TImpl::Settle() {
  std::erase_if(FGone, [](const auto& device) { return !device->FOpen; });
  if (FPendingList) {
    QMetaObject::invokeMethod(
        &FOwner,
        [this] {
          if (!FPendingList) return;
          auto list = std::move(*FPendingList);
          FPendingList.reset();
          ApplyList(std::move(list), std::exchange(FPendingListChanged, false));
        },
        Qt::QueuedConnection);
  }
}

THidDevice* THidController::TImpl::FindCheckedOut(uint64_t generation) const {
  for (const auto* list : {&FDevices, &FGone}) {
    for (const auto& device : *list) {
      if (device->FOpen && device->FOpen->generation == generation) return device.get();
    }
  }
  return nullptr;
}

bool THidController::TImpl::Owns(const THidDevice* device) const {
  const auto same = [device](const auto& owned) { return owned.get() == device; };
  return std::ranges::any_of(FDevices, same) || std::ranges::any_of(FGone, same);
}

// Runs on a reader thread. When the main thread is MaxPendingReports behind, the oldest droppable
// report waiting makes room; a report that isn't droppable is queued, up to MaxQueuedReports.
void THidController::TImpl::Post(TPosted report) {
  bool ask = false;
  {
    std::lock_guard lock(FPostedLock);
    if (FPosted.size() >= MaxQueuedReports) {
      ++FDroppedSinceDelivery;
      ++FDropped;
      return;
    }
    if (FPosted.size() >= MaxPendingReports) {
      if (FPostedDroppable > 0) {
        FPosted.erase(std::ranges::find_if(FPosted, &TPosted::droppable));
        --FPostedDroppable;
        ++FDroppedSinceDelivery;
        ++FDropped;
      } else if (report.droppable) {
        ++FDroppedSinceDelivery;
        ++FDropped;
        return;
      }
    }
    if (report.droppable) ++FPostedDroppable;
    FPosted.push_back(std::move(report));
    ask = !std::exchange(FDeliveryAsked, true);
  }
  if (ask) QMetaObject::invokeMethod(&FOwner, [this] { DeliverPosted(); }, Qt::QueuedConnection);
}

// Runs on the main thread: hands the waiting reports over one at a time, in the order they were
// read, a bounded number per turn of the event loop. A turn that found reports is followed by
// another after a pause; one that finds none ends the deliveries until the next report.
void THidController::TImpl::DeliverPosted() {
  TBusy busy(*this);
  for (int turn = 0; turn < kReportsPerTurn; ++turn) {
    TPosted report;
    uint64_t dropped = 0;
    {
      std::lock_guard lock(FPostedLock);
      if (FPosted.empty()) {
        if (turn == 0) {
          FDeliveryAsked = false;
        } else {
          FNextDelivery.start();
        }
        return;
      }
      report = std::move(FPosted.front());
      FPosted.pop_front();
      if (report.droppable) --FPostedDroppable;
      dropped = std::exchange(FDroppedSinceDelivery, 0);
    }
    if (dropped > 0) emit FOwner.OnReportsDropped(dropped);
    // The device may have been checked in (and out again) since the report was read.
    if (THidDevice* device = FindCheckedOut(report.generation))
      emit FOwner.OnDeviceData(device, report.reportId, report.data, report.logLine);
  }
  // Behind: the rest as soon as the window's other events have had their turn.
  QMetaObject::invokeMethod(&FOwner, [this] { DeliverPosted(); }, Qt::QueuedConnection);
}

void THidController::TImpl::StartReader(THidDevice& device) {
  THidDevice::TOpen& open = *device.FOpen;
  open.reader = std::jthread(&TImpl::ReadReports, this, &open, &device);
}

// Runs on the device's reader thread; `open` outlives it (the reader is joined first). An error,
// or an exception from the backend, ends the reader cleanly: the next scan raises the device as
// unplugged.
void THidController::TImpl::ReadReports(std::stop_token stop, TImpl* impl, THidDevice::TOpen* open,
                                        const THidDevice* device) {
  const uint64_t generation = open->generation;
  std::array<uint8_t, kReadBufferSize> buffer{};
  const int timeoutMs = open->connection->ReadCancellable() ? kCancellableReadTimeoutMs : kReadTimeoutMs;
  const std::stop_callback cancel(stop, [open] { open->connection->CancelRead(); });
  try {
    while (!stop.stop_requested()) {
      const int count = open->connection->Read(buffer, timeoutMs);
      if (count < 0) break;
      if (count == 0) continue;
      const auto size = std::min(static_cast<std::size_t>(count), buffer.size());
      const quint8 reportId = buffer[0];
      QByteArray data(reinterpret_cast<const char*>(buffer.data()) + 1, static_cast<qsizetype>(size - 1));
      const bool droppable = impl->FDroppable && impl->FDroppable(*device, reportId, data);
      QString logLine = impl->FReportLine ? impl->FReportLine(*device, reportId, data) : QString();
      impl->Post({generation, reportId, std::move(data), droppable, std::move(logLine)});
    }
    if (stop.stop_requested()) return;
  } catch (...) {
    impl->ReportError(QStringLiteral("Reading from ") + QString::fromStdString(device->Path()) +
                      QStringLiteral(" failed: ") + ExceptionText(std::current_exception()));
  }
  open->failed = true;
  impl->ReaderFailed();
}

THidController::THidController(std::unique_ptr<IHidBackend> backend, TDeviceFilter ours, QObject* parent)
    : QObject(parent), FImpl(std::make_unique<TImpl>(*this, std::move(backend), std::move(ours))) {}

THidController::~THidController() = default;

void THidController::Enumerate() {
  TImpl::TBusy busy(*FImpl);
  for (std::size_t idx = 0; idx < FImpl->FDevices.size(); ++idx) {
    if (!OnEnumerate || !OnEnumerate(FImpl->FDevices[idx].get(), static_cast<int>(idx))) return;
  }
}

bool THidController::CheckOutByIndex(THidDevice*& hidDev, int idx) {
  hidDev = nullptr;
  if (idx < 0 || static_cast<std::size_t>(idx) >= FImpl->FDevices.size()) return false;
  THidDevice& device = *FImpl->FDevices[static_cast<std::size_t>(idx)];
  if (device.FOpen) return false;

  bool readWrite = true;
  auto connection = FImpl->FBackend->Open(device.Path(), true);
  if (!connection) {
    readWrite = false;
    connection = FImpl->FBackend->Open(device.Path(), false);
  }
  if (!connection) return false;

  device.FHasReadWriteAccess = readWrite;
  device.FOpen = std::make_unique<THidDevice::TOpen>();
  device.FOpen->connection = std::move(connection);
  device.FOpen->generation = ++FImpl->FNextGeneration;
  FImpl->StartReader(device);
  hidDev = &device;
  return true;
}

void THidController::CheckIn(THidDevice*& hidDev) {
  THidDevice* device = std::exchange(hidDev, nullptr);
  if (device == nullptr || !FImpl->Owns(device)) return;
  device->FOpen.reset();
  if (FImpl->FDepth == 0) FImpl->Settle();
}

int THidController::Count() const { return static_cast<int>(FImpl->FDevices.size()); }

std::vector<THidController::TListedInterface> THidController::Listed() const {
  std::vector<TListedInterface> listed;
  for (const auto& device : FImpl->FDevices) {
    TListedInterface entry{device->FInfo, device->FOpen != nullptr};
    entry.info.readWriteAccess = device->HasReadWriteAccess();
    listed.push_back(std::move(entry));
  }
  return listed;
}

QString THidController::LibraryVersion() const { return FImpl->FBackend->LibraryVersion(); }

void THidController::SetDroppableReports(TReportFilter droppable) { FImpl->FDroppable = std::move(droppable); }

void THidController::SetReportLines(TReportLine line) { FImpl->FReportLine = std::move(line); }

std::size_t THidController::PendingReports() const {
  std::lock_guard lock(FImpl->FPostedLock);
  return FImpl->FPosted.size();
}

uint64_t THidController::DroppedReports() const {
  std::lock_guard lock(FImpl->FPostedLock);
  return FImpl->FDropped;
}

}  // namespace brevak
