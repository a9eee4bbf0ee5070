#pragma once
// The HID backend for real hardware, over hidapi (hidraw on Linux).

#include <memory>

#include "device/HidBackend.h"

namespace brevak {

class THidapiBackend final : public IHidBackend {
 public:
  THidapiBackend();

  // One entry per interface path. Output report sizes come from the report descriptor, which
  // hidapi does not hand out: on Linux from sysfs, on Windows from the HID class driver's caps.
  std::vector<THidDeviceInfo> EnumerateDevices() override;
  // Read/write opens the interface twice, one handle for the reader and one for writes. Read-only
  // is offered on Linux only (the hidraw node opened for reading); elsewhere it gives nullptr.
  std::unique_ptr<IHidConnection> Open(const std::string& path, bool readWrite) override;
  // On Linux a udev monitor on the hidraw subsystem gives notice of every plug and unplug.
  bool WatchDevices(std::function<void()> changed) override;
  ~THidapiBackend() override;

 private:
  struct TWatch;
  std::unique_ptr<TWatch> FWatch;
};

}  // namespace brevak
