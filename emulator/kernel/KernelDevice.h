#pragma once
// One emulated USB device as the kernel sees it: made by a configfs HID gadget (TGadgetDevice) or
// by uhid (TUhidDevice). Creating one makes what the kernel needs; destroying it removes all of it.
// Errors say what is missing (rights, a module, a controller) in one line.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace brevak {

class TKernelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One HID interface of the device. Both calls may run at once, on two threads.
class IKernelInterface {
 public:
  virtual ~IKernelInterface() = default;
  // Sends one input report (report id first) to the host. The byte count; 0 when the host takes
  // none within `timeoutMs` or isn't listening (not connected, interface not opened); -1 on error.
  virtual int SendInput(std::span<const uint8_t> report, int timeoutMs) = 0;
  // One output report the host wrote (report id first): its byte count, 0 on time-out, -1 on error.
  virtual int ReceiveOutput(std::span<uint8_t> buffer, int timeoutMs) = 0;
};

class IKernelDevice {
 public:
  virtual ~IKernelDevice() = default;
  // Plugs the device into the host / pulls it out; throws TKernelError.
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;
  // By interface number (the order of the layout's interfaces).
  virtual IKernelInterface& Interface(size_t index) = 0;
  // What the host sees, for messages: "USB gadget brevak-6000 on dummy_udc.0".
  virtual std::string Describe() const = 0;
};

// errno's text for a message: "Permission denied".
std::string ErrorText(int error);

}  // namespace brevak
