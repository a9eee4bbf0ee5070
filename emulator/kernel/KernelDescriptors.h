#pragma once
// How the emulated devices look to the kernel: the report descriptor of each interface, and the
// USB device each emulated device becomes (ids, strings, interfaces in their numbers' order).
//
// The wheel base's command interface is also the game's joystick: it sends input report 1, six
// 32-bit axes after 32 buttons (the four bytes the program passes over), and carries the command
// packets (output report 20) and their replies (input report 65). Its other interface sends
// input report 2, replies with one leading byte, and takes an 8-byte output report. The shifter's
// gear report 1 shows as sixteen buttons, one per bit of the gear word.
//
// The kernel drops an input report whose id its interface's descriptor doesn't declare, so each
// descriptor declares every report the emulated device sends there.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brevak {

class EmulatedDevice;

struct TKernelInterfaceLayout {
  int number = 0;
  std::span<const uint8_t> reportDescriptor;
  // The longest report either way, report id included: every report the emulated devices send
  // is 64 bytes.
  uint16_t reportLength = 64;
};

struct TKernelDeviceLayout {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string manufacturer;
  std::string product;
  std::string serial;
  std::vector<TKernelInterfaceLayout> interfaces;  // by interface number, from 0
};

std::span<const uint8_t> WheelBaseCommandDescriptor();
std::span<const uint8_t> WheelBaseDataDescriptor();
std::span<const uint8_t> ShifterDescriptor();

// The USB device `device` becomes; throws std::invalid_argument for a device without descriptors.
TKernelDeviceLayout KernelLayoutOf(const EmulatedDevice& device);

}  // namespace brevak
