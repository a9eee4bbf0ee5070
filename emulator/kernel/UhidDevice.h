#pragma once
// An emulated device made through /dev/uhid, which every desktop Linux has: one uhid device per
// HID interface. uhid has no USB parent, so the host sees no interface numbers (hidapi lists -1)
// and udev no USB attributes (idVendor); the HID ids (bus USB, vendor, product) are the device's.

#include <memory>
#include <string>
#include <vector>

#include "emulator/kernel/KernelDescriptors.h"
#include "emulator/kernel/KernelDevice.h"

namespace brevak {

inline constexpr const char* UhidNode = "/dev/uhid";

class TUhidDevice final : public IKernelDevice {
 public:
  // Opens /dev/uhid once per interface; throws TKernelError saying what is missing.
  explicit TUhidDevice(const TKernelDeviceLayout& layout, const std::string& node = UhidNode);
  ~TUhidDevice() override;

  void Connect() override;
  void Disconnect() override;
  IKernelInterface& Interface(size_t index) override;
  std::string Describe() const override;

 private:
  class TInterface;
  std::vector<std::unique_ptr<TInterface>> FInterfaces;
  std::string FProduct;
};

}  // namespace brevak
