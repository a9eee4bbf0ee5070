#pragma once
// The command packet frame that carries every request to the wheel base and the shifter, in output
// report 20:
//   0 report id (20)   1 packet length   2 slot   3 operation   4 object type   5 request id
//   6 object index     7 payload length n   8..7+n payload   8+n checksum
// A packet without payload is 9 bytes with bytes 7 and 8 zero. Bytes a sender leaves unassigned
// are zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

#include "wheelbase/uFunctions.h"

namespace brevak {

// The maker's USB vendor id; its products are in the catalogue (protocol/uCatalogue.h).
inline constexpr uint16_t VendorId = 0x6699;

inline constexpr uint8_t CommandReportId = 20;
inline constexpr uint8_t ReplyReportId = 65;
inline constexpr size_t PacketHeaderSize = 8;
inline constexpr size_t MaxPacketSize = 64;

// Slot 11: the settings kept outside the five profiles (slots 6..10).
inline constexpr uint8_t HardwareSlot = 11;
// "Profile 1"; the five on-device profiles are slots 6..10.
inline constexpr uint8_t FirstProfileSlot = 6;
// Request ids: the wheel base's reads each have their own, under which the reply is tracked.
inline constexpr uint8_t FirmwareRequestId = 224;
inline constexpr uint8_t JoystickRequestId = 225;
inline constexpr uint8_t MotorRequestId = 226;
inline constexpr uint8_t WheelBaseRequestId = 227;
inline constexpr uint8_t UserEffectRequestId = 228;
inline constexpr uint8_t TelemetryRequestId = 229;
inline constexpr uint8_t GeneralConfigRequestId = 230;
inline constexpr uint8_t ShifterRequestId = 241;     // every shifter read
inline constexpr uint8_t ProfileRequestId = 254;     // profile load and save
inline constexpr uint8_t StatisticsRequestId = 255;  // reports that answer no request

// Operations (byte 3).
enum class TOperation : uint8_t {
  Read = 0,
  Write = 1,
  LoadProfile = 2,
  SaveProfile = 3,
  FactoryReset = 4,
  Centre = 5,
  Calibrate = 6,
  CalibrationDone = 7,
  ShifterReload = 8,
  Ack = 0x90,
  Restart = 0xFF,
};

struct TPacket {
  std::array<uint8_t, MaxPacketSize> bytes{};
  uint8_t length = 0;  // byte 1
  std::span<const uint8_t> View() const { return {bytes.data(), length}; }
};

// A packet without payload: 20, 9, slot, operation, type, id, index, 0, 0.
constexpr TPacket MakePacket(uint8_t slot, TOperation op, uint8_t type = 0, uint8_t id = 0,
                             uint8_t index = 0) {
  TPacket p;
  p.length = 9;
  p.bytes[0] = CommandReportId;
  p.bytes[1] = p.length;
  p.bytes[2] = slot;
  p.bytes[3] = static_cast<uint8_t>(op);
  p.bytes[4] = type;
  p.bytes[5] = id;
  p.bytes[6] = index;
  return p;
}

// A packet with an n-byte payload: 9 + n bytes, checksum after the payload. A payload that can't
// fit one report (n > 55) is a programming error, never cut short.
inline TPacket MakeWritePacket(uint8_t slot, TOperation op, uint8_t type, uint8_t index,
                               std::span<const uint8_t> payload) {
  if (payload.size() > MaxPacketSize - 9) throw std::length_error("payload too long for one report");
  TPacket p = MakePacket(slot, op, type, 0, index);
  const size_t n = payload.size();
  p.length = static_cast<uint8_t>(9 + n);
  p.bytes[1] = p.length;
  p.bytes[7] = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) p.bytes[PacketHeaderSize + i] = payload[i];
  p.bytes[PacketHeaderSize + n] = n > 0 ? PacketChecksum(payload[0]) : 0;
  return p;
}

// A received packet as the device side sees it; nullopt for a report that is not a well-formed
// command packet (wrong report id, length byte outside the report, payload past the length).
struct TPacketView {
  uint8_t length, slot, type, id, index;
  TOperation operation;
  std::span<const uint8_t> payload;
  uint8_t checksum;
};

inline std::optional<TPacketView> ParsePacket(std::span<const uint8_t> report) {
  if (report.size() < 9 || report[0] != CommandReportId) return std::nullopt;
  const uint8_t length = report[1], n = report[7];
  if (length < 9 || length > report.size() || size_t(n) + 9 != length) return std::nullopt;
  return TPacketView{length,    report[2], report[4], report[5], report[6],
                     static_cast<TOperation>(report[3]), report.subspan(PacketHeaderSize, n),
                     report[PacketHeaderSize + n]};
}

}  // namespace brevak
