#pragma once
// An emulated wheel base behind a HID controller, its command interface checked out: what the
// link tests talk to in place of the hardware, with no window.

#include <algorithm>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include <QTest>

#include "device/uHidController.h"
#include "emulator/Emulator.h"

namespace brevak::testkit {

// A record's write as the wheel base receives it: the header, the payload and its check byte.
inline std::vector<uint8_t> WritePacket(uint8_t slot, uint8_t type, uint8_t index, std::span<const uint8_t> payload) {
  std::vector<uint8_t> p(9 + payload.size(), 0);
  const uint8_t header[] = {20, uint8_t(9 + payload.size()), slot, 1, type, 0, index, uint8_t(payload.size())};
  std::copy(std::begin(header), std::end(header), p.begin());
  std::copy(payload.begin(), payload.end(), p.begin() + 8);
  p.back() = payload[0] ^ 0x69;
  return p;
}

struct TEmulatedWheelBaseKit {
  std::shared_ptr<EmulatedWheelBase> wheel = std::make_shared<EmulatedWheelBase>();
  std::unique_ptr<THidController> controller;
  THidDevice* device = nullptr;  // the command interface

  // Whether both interfaces showed up, none checked out.
  bool List() {
    auto backend = std::make_unique<EmulatedHidBackend>();
    backend->Attach(wheel);
    controller = std::make_unique<THidController>(std::move(backend));
    return QTest::qWaitFor([this] { return controller->Count() == 2; });
  }
  // Whether both interfaces showed up and the command interface could be checked out.
  bool Open() {
    if (!List()) return false;
    for (int idx = 0; idx < controller->Count() && !device; ++idx) {
      if (!controller->CheckOutByIndex(device, idx)) return false;
      if (device->InterfaceNumber() != EmulatedWheelBase::CommandInterface) {
        controller->CheckIn(device);
        device = nullptr;
      }
    }
    return device != nullptr;
  }
  ~TEmulatedWheelBaseKit() {
    if (device) controller->CheckIn(device);
  }

  // The packets the wheel base received: each report cut to its length byte.
  std::vector<std::vector<uint8_t>> Packets() const {
    std::vector<std::vector<uint8_t>> packets;
    for (const TReceivedReport& report : wheel->Received())
      packets.emplace_back(report.bytes.begin(),
                           report.bytes.begin() + std::min<size_t>(report.bytes[1], report.bytes.size()));
    return packets;
  }
};

}  // namespace brevak::testkit
