#pragma once
// A USB HID gadget made through configfs (libcomposite and usb_f_hid): one gadget per device, one
// f_hid function per interface, so the host sees the real interface numbers. The gadget is bound
// to a USB device controller (a real one, or dummy_hcd's virtual one, which plugs it into this
// very machine). The device side reads the host's output reports from /dev/hidgN and writes
// input reports to it.

#include <memory>
#include <string>
#include <vector>

#include "emulator/kernel/KernelDescriptors.h"
#include "emulator/kernel/KernelDevice.h"

namespace brevak {

// Where configfs keeps the gadgets.
inline constexpr const char* GadgetRoot = "/sys/kernel/config/usb_gadget";

// The USB device controllers no gadget is bound to, by name, sorted.
std::vector<std::string> FreeDeviceControllers(const std::string& gadgetRoot = GadgetRoot);

class TGadgetDevice final : public IKernelDevice {
 public:
  // Makes the gadget (not yet connected) for controller `udc`; throws TKernelError saying what is
  // missing, after removing what it made.
  TGadgetDevice(const TKernelDeviceLayout& layout, std::string udc, const std::string& gadgetRoot = GadgetRoot);
  ~TGadgetDevice() override;

  void Connect() override;
  void Disconnect() override;
  IKernelInterface& Interface(size_t index) override;
  std::string Describe() const override;

 private:
  class TFunction;
  void RemoveAll() noexcept;

  std::string FDir;  // the gadget's folder
  std::string FUdc;
  std::vector<std::string> FMade;  // files and folders in the order they were made
  std::vector<std::unique_ptr<TFunction>> FFunctions;
};

}  // namespace brevak
