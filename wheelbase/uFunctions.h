#pragma once
// Small integer helpers shared by the wheel base and shifter code, and the packet checksum.

#include <cstdint>

namespace brevak {

// Linear rescale of x from inMin..inMax to outMin..outMax, truncated toward zero (never rounded),
// so map(1, -100000, 100000, 450, -450) is 0 and not -1. The product (x - inMin) * (outMax - outMin)
// is a 32-bit signed quantity: a product outside that range wraps as 32-bit arithmetic would, and a
// result outside the int32 range saturates. inMin == inMax, an empty input range, gives outMin.
int32_t map(int32_t x, int32_t inMin, int32_t inMax, int32_t outMin, int32_t outMax);

// Clamp x into lo..hi. The upper bound is applied first and the lower bound last, so lo wins when
// lo > hi.
int32_t constrain(int32_t x, int32_t lo, int32_t hi);

// The devices check only the first payload byte: checksum = first payload byte XOR 0x69.
constexpr uint8_t PacketChecksum(uint8_t firstPayloadByte) {
  return static_cast<uint8_t>(firstPayloadByte ^ 0x69);
}

}  // namespace brevak
