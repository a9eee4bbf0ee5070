/*
 * Keeps the attached devices in a list under its own mutex and answers listing and opening by
 * asking each device. Plug notices travel through one watch shared with every attached device, and
 * the destructor empties it.
 */
#include "emulator/EmulatedHidBackend.h"

#include "emulator/EmulatedHidWatch.h"

namespace brevak {

EmulatedHidBackend::EmulatedHidBackend() : FWatch(std::make_shared<EmulatedHidWatch>()) {}

EmulatedHidBackend::~EmulatedHidBackend() { FWatch->Set(nullptr); }

void EmulatedHidBackend::Attach(std::shared_ptr<EmulatedDevice> device) {
  device->SetWatch(FWatch);
  const bool plugged = device->IsPlugged();
  {
    std::lock_guard lock(FMutex);
    FDevices.push_back(std::move(device));
  }
  // Notify runs the program's callback, so it is called only after the list lock is released.
  if (plugged) FWatch->Notify();
}

std::vector<THidDeviceInfo> EmulatedHidBackend::EnumerateDevices() {
  std::lock_guard lock(FMutex);
  std::vector<THidDeviceInfo> list;
  for (const auto& device : FDevices) {
    if (!device->IsPlugged()) continue;
    for (THidDeviceInfo& info : device->Interfaces()) list.push_back(std::move(info));
  }
  return list;
}

std::unique_ptr<IHidConnection> EmulatedHidBackend::Open(const std::string& path, bool readWrite) {
  std::lock_guard lock(FMutex);
  for (const auto& device : FDevices)
    for (const THidDeviceInfo& info : device->Interfaces())
      if (info.path == path) return EmulatedDevice::Open(device, info.interfaceNumber, readWrite);
  return nullptr;
}

// Every plug and unplug calls the watch at once, like the system's hot-plug notice.
bool EmulatedHidBackend::WatchDevices(std::function<void()> changed) {
  FWatch->Set(std::move(changed));
  return true;
}

}  // namespace brevak
