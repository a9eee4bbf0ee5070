#pragma once
// Small helpers for driving the emulated devices through the backend interface, as the program
// does: packets padded to the output report size, reads with a deadline.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "device/HidBackend.h"
#include "wheelbase/uPacket.h"

namespace brevak::testkit {

inline constexpr int ReadTimeoutMs = 5000;  // only a guard against a hang, never expected to pass

// The packet as the program writes it: one 64-byte output report, zeros after the packet.
inline std::vector<uint8_t> Report(const TPacket& packet) {
  std::vector<uint8_t> report(MaxPacketSize, 0);
  std::copy_n(packet.bytes.begin(), packet.length, report.begin());
  return report;
}

inline std::vector<uint8_t> Report(std::initializer_list<uint8_t> bytes) {
  std::vector<uint8_t> report(bytes);
  report.resize(MaxPacketSize, 0);
  return report;
}

inline int Write(IHidConnection& connection, const TPacket& packet) { return connection.Write(Report(packet)); }

// One report, or empty on time-out or failure.
inline std::vector<uint8_t> ReadOne(IHidConnection& connection, int timeoutMs = ReadTimeoutMs) {
  std::vector<uint8_t> buffer(256);
  const int n = connection.Read(buffer, timeoutMs);
  buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buffer;
}

// Reads until a report satisfies `match`; nullopt when none does before the guard deadline.
inline std::optional<std::vector<uint8_t>> ReadUntil(IHidConnection& connection,
                                                     const std::function<bool(const std::vector<uint8_t>&)>& match) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReadTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<uint8_t> report = ReadOne(connection);
    if (report.empty()) return std::nullopt;
    if (match(report)) return report;
  }
  return std::nullopt;
}

// Reads and drops every report queued now.
inline void Drain(IHidConnection& connection) {
  while (!ReadOne(connection, 0).empty()) {
  }
}

}  // namespace brevak::testkit
