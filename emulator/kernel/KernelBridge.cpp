#include "emulator/kernel/KernelBridge.h"

#include <array>
#include <chrono>

namespace brevak {

namespace {
// How long a pump waits for a report before it looks at its stop token again.
constexpr int PollMs = 100;
// How long an input report waits for the host to fetch it before it is given up: the one before it
// may still sit in the endpoint while nobody reads the device.
constexpr int SendAttempts = 20;
}  // namespace

struct TKernelBridge::TInterface {
  TDevice* device = nullptr;
  int number = 0;
  size_t index = 0;
  std::string path;
  std::mutex mutex;
  std::shared_ptr<IHidConnection> connection;  // while the emulated device is plugged in

  std::shared_ptr<IHidConnection> Connection() {
    std::lock_guard lock(mutex);
    return connection;
  }
  void Let(const std::shared_ptr<IHidConnection>& gone) {
    std::lock_guard lock(mutex);
    if (connection == gone) connection.reset();
  }
};

struct TKernelBridge::TDevice {
  std::shared_ptr<EmulatedDevice> emulated;
  std::unique_ptr<IKernelDevice> kernel;
  std::vector<std::unique_ptr<TInterface>> interfaces;
  std::atomic<bool> connected{false};
  std::string name;
};

TKernelBridge::TKernelBridge(std::vector<std::shared_ptr<EmulatedDevice>> devices, const TMaker& make, TLog log)
    : FLog(std::move(log)) {
  for (const auto& emulated : devices) {
    auto device = std::make_unique<TDevice>();
    const TKernelDeviceLayout layout = KernelLayoutOf(*emulated);
    device->emulated = emulated;
    device->name = layout.product;
    device->kernel = make(layout);
    for (size_t i = 0; i < layout.interfaces.size(); ++i) {
      auto interface = std::make_unique<TInterface>();
      interface->device = device.get();
      interface->number = layout.interfaces[i].number;
      interface->index = i;
      interface->path = emulated->Path(interface->number);
      device->interfaces.push_back(std::move(interface));
    }
    FBackend.Attach(emulated);
    FDevices.push_back(std::move(device));
  }
  // The first connection happens here, so that a missing controller or right is an error at once.
  for (const auto& device : FDevices) Follow(*device);
  FBackend.WatchDevices([this] { Kick(); });
  FThreads.emplace_back([this](std::stop_token stop) { Supervise(stop); });
  for (const auto& device : FDevices)
    for (const auto& interface : device->interfaces) {
      TInterface* i = interface.get();
      FThreads.emplace_back([this, i](std::stop_token stop) { PumpInput(*i, stop); });
      FThreads.emplace_back([this, i](std::stop_token stop) { PumpOutput(*i, stop); });
    }
}

TKernelBridge::~TKernelBridge() {
  FBackend.WatchDevices(nullptr);
  for (auto& thread : FThreads) thread.request_stop();
  FThreads.clear();  // joins
  for (const auto& device : FDevices) {
    try {
      if (device->connected) device->kernel->Disconnect();
    } catch (const TKernelError& error) {
      Log(error.what());
    }
    device->kernel.reset();  // removes what it made
  }
}

void TKernelBridge::Kick() {
  std::lock_guard lock(FMutex);
  FKicked = true;
  FWake.notify_all();
}

void TKernelBridge::Log(const std::string& line) const {
  if (FLog) FLog(line);
}

// Brings the kernel side in step with the emulated device: connected exactly while it is plugged
// in with every interface open. A device that went and came back between two looks is
// disconnected and connected again, as a quick re-plug is.
void TKernelBridge::Follow(TDevice& device) {
  const bool plugged = device.emulated->IsPlugged();
  bool open = plugged;
  for (const auto& interface : device.interfaces) open = open && interface->Connection() != nullptr;
  if (device.connected && !open) {
    device.connected = false;
    for (const auto& interface : device.interfaces) {
      std::lock_guard lock(interface->mutex);
      interface->connection.reset();
    }
    device.kernel->Disconnect();
    Log(device.name + " unplugged from " + device.kernel->Describe());
  }
  if (device.connected || !plugged) return;
  for (const auto& interface : device.interfaces) {
    // An interface that refuses writes is read only; the host sends it nothing we pass on.
    std::unique_ptr<IHidConnection> connection = FBackend.Open(interface->path, true);
    if (!connection) connection = FBackend.Open(interface->path, false);
    if (!connection) return;  // gone again meanwhile: the next look sees it
    std::lock_guard lock(interface->mutex);
    interface->connection = std::move(connection);
  }
  device.kernel->Connect();
  device.connected = true;
  Log(device.name + " plugged in as " + device.kernel->Describe());
}

void TKernelBridge::Supervise(std::stop_token stop) {
  while (!stop.stop_requested()) {
    {
      std::unique_lock lock(FMutex);
      FWake.wait_for(lock, stop, std::chrono::milliseconds(200), [this] { return FKicked; });
      FKicked = false;
    }
    if (stop.stop_requested()) break;
    for (const auto& device : FDevices) {
      try {
        Follow(*device);
      } catch (const TKernelError& error) {
        Log(device->name + ": " + error.what());
      }
    }
  }
}

void TKernelBridge::PumpInput(TInterface& interface, std::stop_token stop) {
  std::array<uint8_t, 4096> buffer{};
  while (!stop.stop_requested()) {
    const std::shared_ptr<IHidConnection> connection = interface.Connection();
    if (!connection) {
      std::unique_lock lock(FMutex);
      FWake.wait_for(lock, stop, std::chrono::milliseconds(PollMs), [] { return false; });
      continue;
    }
    const int count = connection->Read(buffer, PollMs);
    if (count < 0) {  // the emulated device went away
      interface.Let(connection);
      Kick();
      continue;
    }
    if (count == 0) continue;
    const std::span<const uint8_t> report(buffer.data(), static_cast<size_t>(count));
    int sent = 0;
    IKernelInterface& kernel = interface.device->kernel->Interface(interface.index);
    for (int attempt = 0; attempt < SendAttempts && sent == 0 && !stop.stop_requested() &&
                          interface.device->connected;
         ++attempt)
      sent = kernel.SendInput(report, PollMs);
    if (sent <= 0) {
      ++FNotTaken;
      continue;
    }
    ++FSentCount;
    if (FRecord) {
      std::lock_guard lock(FMutex);
      FSent.push_back({interface.device->emulated.get(), interface.number, {report.begin(), report.end()}});
    }
  }
}

void TKernelBridge::PumpOutput(TInterface& interface, std::stop_token stop) {
  std::array<uint8_t, 4096> buffer{};
  while (!stop.stop_requested()) {
    const int count = interface.device->kernel->Interface(interface.index).ReceiveOutput(buffer, PollMs);
    if (count < 0) std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    if (count <= 0) continue;
    ++FReceived;
    if (const std::shared_ptr<IHidConnection> connection = interface.Connection())
      connection->Write(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(count)));
  }
}

TKernelBridge::TCounts TKernelBridge::Counts() const { return {FSentCount, FNotTaken, FReceived}; }

void TKernelBridge::RecordSent(bool on) { FRecord = on; }

std::vector<TSentReport> TKernelBridge::TakeSent() {
  std::lock_guard lock(FMutex);
  return std::exchange(FSent, {});
}

bool TKernelBridge::InStep() const {
  for (const auto& device : FDevices)
    if (device->emulated->IsPlugged() != device->connected) return false;
  return true;
}

}  // namespace brevak
