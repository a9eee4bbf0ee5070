#pragma once
// A HID backend in front of another that hands every report its connections carry to the
// protocol trace: input reports on the reader thread as they are read (before the window may
// drop any), output reports on the writing thread with whether the device took them.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "device/HidBackend.h"
#include "device/uProtocolTrace.h"

namespace brevak {

class TTracingHidBackend final : public IHidBackend {
 public:
  TTracingHidBackend(std::unique_ptr<IHidBackend> backend, std::shared_ptr<TProtocolTrace> trace);

  std::vector<THidDeviceInfo> EnumerateDevices() override;
  std::unique_ptr<IHidConnection> Open(const std::string& path, bool readWrite) override;
  bool WatchDevices(std::function<void()> changed) override;
  QString LibraryVersion() const override { return FBackend->LibraryVersion(); }

 private:
  const std::unique_ptr<IHidBackend> FBackend;
  const std::shared_ptr<TProtocolTrace> FTrace;
  std::mutex FLock;  // listing runs on the controller's watcher, opening on the main thread
  std::map<std::string, TTraceDevice> FDevices;  // by path, as last listed
};

}  // namespace brevak
