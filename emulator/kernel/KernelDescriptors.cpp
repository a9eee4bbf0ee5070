#include "emulator/kernel/KernelDescriptors.h"

#include <array>
#include <stdexcept>

#include "emulator/EmulatedShifter.h"
#include "emulator/EmulatedWheelBase.h"
#include "protocol/uCatalogue.h"

namespace brevak {

namespace {

// Item by item; the report sizes in the comments count the report id byte.
constexpr std::array<uint8_t, 91> WheelBaseCommand = {
    0x05, 0x01,                    // Usage Page (Generic Desktop)
    0x09, 0x04,                    // Usage (Joystick)
    0xA1, 0x01,                    // Collection (Application)
    0x85, 0x01,                    //   Report ID (1): input, 29 bytes
    0x05, 0x09,                    //   Usage Page (Button)
    0x19, 0x01,                    //   Usage Minimum (1)
    0x29, 0x20,                    //   Usage Maximum (32)
    0x15, 0x00,                    //   Logical Minimum (0)
    0x25, 0x01,                    //   Logical Maximum (1)
    0x75, 0x01,                    //   Report Size (1)
    0x95, 0x20,                    //   Report Count (32)
    0x81, 0x02,                    //   Input (Data, Variable, Absolute)
    0x05, 0x01,                    //   Usage Page (Generic Desktop)
    0x09, 0x01,                    //   Usage (Pointer)
    0xA1, 0x00,                    //   Collection (Physical)
    0x09, 0x30,                    //     Usage (X)
    0x09, 0x31,                    //     Usage (Y)
    0x09, 0x32,                    //     Usage (Z)
    0x09, 0x33,                    //     Usage (Rx)
    0x09, 0x34,                    //     Usage (Ry)
    0x09, 0x35,                    //     Usage (Rz)
    0x17, 0x60, 0x79, 0xFE, 0xFF,  //     Logical Minimum (-100000)
    0x27, 0xA0, 0x86, 0x01, 0x00,  //     Logical Maximum (100000)
    0x75, 0x20,                    //     Report Size (32)
    0x95, 0x06,                    //     Report Count (6)
    0x81, 0x02,                    //     Input (Data, Variable, Absolute)
    0xC0,                          //   End Collection
    0xC0,                          // End Collection
    0x06, 0x00, 0xFF,              // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,                    // Usage (0x01)
    0xA1, 0x01,                    // Collection (Application)
    0x85, 0x14,                    //   Report ID (20): output, 64 bytes
    0x09, 0x02,                    //   Usage (0x02)
    0x15, 0x00,                    //   Logical Minimum (0)
    0x26, 0xFF, 0x00,              //   Logical Maximum (255)
    0x75, 0x08,                    //   Report Size (8)
    0x95, 0x3F,                    //   Report Count (63)
    0x91, 0x02,                    //   Output (Data, Variable, Absolute)
    0x85, 0x41,                    //   Report ID (65): input, 64 bytes
    0x09, 0x03,                    //   Usage (0x03)
    0x95, 0x3F,                    //   Report Count (63)
    0x81, 0x02,                    //   Input (Data, Variable, Absolute)
    0xC0,                          // End Collection
};

constexpr std::array<uint8_t, 29> WheelBaseData = {
    0x06, 0x00, 0xFF,  // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,        // Usage (0x01)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x02,        //   Report ID (2): input 64 bytes, output 8 bytes
    0x09, 0x02,        //   Usage (0x02)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x09, 0x03,        //   Usage (0x03)
    0x95, 0x07,        //   Report Count (7)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

constexpr std::array<uint8_t, 56> Shifter = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x04,        // Usage (Joystick)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x01,        //   Report ID (1): input, 3 bytes
    0x05, 0x09,        //   Usage Page (Button)
    0x19, 0x01,        //   Usage Minimum (1)
    0x29, 0x10,        //   Usage Maximum (16)
    0x15, 0x00,        //   Logical Minimum (0)
    0x25, 0x01,        //   Logical Maximum (1)
    0x75, 0x01,        //   Report Size (1)
    0x95, 0x10,        //   Report Count (16)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0xC0,              // End Collection
    0x06, 0x00, 0xFF,  // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,        // Usage (0x01)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x14,        //   Report ID (20): output, 64 bytes
    0x09, 0x02,        //   Usage (0x02)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0x85, 0x41,        //   Report ID (65): input, 64 bytes
    0x09, 0x03,        //   Usage (0x03)
    0x95, 0x3F,        //   Report Count (63)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0xC0,              // End Collection
};

}  // namespace

std::span<const uint8_t> WheelBaseCommandDescriptor() { return WheelBaseCommand; }
std::span<const uint8_t> WheelBaseDataDescriptor() { return WheelBaseData; }
std::span<const uint8_t> ShifterDescriptor() { return Shifter; }

TKernelDeviceLayout KernelLayoutOf(const EmulatedDevice& device) {
  TKernelDeviceLayout layout;
  layout.vendorId = device.VendorId();
  layout.productId = device.ProductId();
  layout.manufacturer = "Brevak";
  layout.product = device.ProductName().toStdString();
  if (device.ProductId() == WheelBaseProductId) {
    layout.serial = "EMULATED-WB";
    layout.interfaces = {{EmulatedWheelBase::CommandInterface, WheelBaseCommandDescriptor()},
                       {EmulatedWheelBase::DataInterface, WheelBaseDataDescriptor()}};
  } else if (device.ProductId() == ShifterProductId) {
    layout.serial = "EMULATED-SH";
    layout.interfaces = {{EmulatedShifter::Interface, ShifterDescriptor()}};
  } else {
    throw std::invalid_argument("no report descriptors for " + layout.product);
  }
  return layout;
}

}  // namespace brevak
