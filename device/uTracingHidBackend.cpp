/*
 * Wraps another HID backend so that every connection it opens reports its traffic to a shared
 * protocol trace. EnumerateDevices stores each listed path's vendor, product and interface under a
 * lock. Open looks the path up there and gives that identity to a wrapping connection, which
 * traces each input report it reads and each output report it writes. A path missing from the
 * latest listing is traced with a default identity: vendor and product 0, interface -1.
 */
#include "device/uTracingHidBackend.h"

#include <algorithm>
#include <utility>

namespace brevak {

namespace {

class TTracingConnection final : public IHidConnection {
 public:
  TTracingConnection(std::unique_ptr<IHidConnection> connection, std::shared_ptr<TProtocolTrace> trace,
                     TTraceDevice device)
      : FConnection(std::move(connection)), FTrace(std::move(trace)), FDevice(device) {}

  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    const int count = FConnection->Read(buffer, timeoutMs);
    // Only reads that returned bytes are traced. The span is cut to the buffer's size, so a count
    // above it never reaches past the buffer.
    if (count > 0) FTrace->Record(FDevice, TTraceDirection::In, buffer.first(std::min(std::size_t(count), buffer.size())));
    return count;
  }

  bool ReadCancellable() const override { return FConnection->ReadCancellable(); }
  void CancelRead() override { FConnection->CancelRead(); }

  int Write(std::span<const uint8_t> report) override {
    const int count = FConnection->Write(report);
    // A write counts as taken only when every byte went through. A short or negative count is
    // traced as out-failed, with the whole report.
    FTrace->Record(FDevice, count == int(report.size()) ? TTraceDirection::Out : TTraceDirection::OutFailed, report);
    return count;
  }

 private:
  const std::unique_ptr<IHidConnection> FConnection;
  const std::shared_ptr<TProtocolTrace> FTrace;
  const TTraceDevice FDevice;
};

}  // namespace

TTracingHidBackend::TTracingHidBackend(std::unique_ptr<IHidBackend> backend, std::shared_ptr<TProtocolTrace> trace)
    : FBackend(std::move(backend)), FTrace(std::move(trace)) {}

std::vector<THidDeviceInfo> TTracingHidBackend::EnumerateDevices() {
  std::vector<THidDeviceInfo> list = FBackend->EnumerateDevices();
  std::lock_guard lock(FLock);
  FDevices.clear();
  for (const THidDeviceInfo& info : list) FDevices[info.path] = {info.vendorId, info.productId, info.interfaceNumber};
  return list;
}

std::unique_ptr<IHidConnection> TTracingHidBackend::Open(const std::string& path, bool readWrite) {
  auto connection = FBackend->Open(path, readWrite);
  if (!connection) return nullptr;
  TTraceDevice device;
  {
    std::lock_guard lock(FLock);
    if (const auto known = FDevices.find(path); known != FDevices.end()) device = known->second;
  }
  return std::make_unique<TTracingConnection>(std::move(connection), FTrace, device);
}

bool TTracingHidBackend::WatchDevices(std::function<void()> changed) { return FBackend->WatchDevices(std::move(changed)); }

}  // namespace brevak
