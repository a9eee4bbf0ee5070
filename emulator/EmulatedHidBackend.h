#pragma once
// The HID backend of the emulated devices: lists the interfaces of the attached devices that are
// plugged in and opens them. Tests and the demo keep shared handles to the devices and move the
// backend into the program.

#include <memory>
#include <mutex>
#include <vector>

#include "device/HidBackend.h"
#include "emulator/EmulatedDevice.h"

namespace brevak {

class EmulatedHidBackend final : public IHidBackend {
 public:
  EmulatedHidBackend();
  ~EmulatedHidBackend() override;  // devices that outlive the backend no longer call its watch

  // Lists the device from now on (while it is plugged in). A device belongs to one backend.
  void Attach(std::shared_ptr<EmulatedDevice> device);

  std::vector<THidDeviceInfo> EnumerateDevices() override;
  std::unique_ptr<IHidConnection> Open(const std::string& path, bool readWrite) override;
  bool WatchDevices(std::function<void()> changed) override;
  QString LibraryVersion() const override { return QStringLiteral("emulated devices, no HID library"); }

 private:
  std::shared_ptr<EmulatedHidWatch> FWatch;
  std::mutex FMutex;
  std::vector<std::shared_ptr<EmulatedDevice>> FDevices;
};

}  // namespace brevak
