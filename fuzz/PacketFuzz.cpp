// The command packet frame. An output report of any length and content either parses to a packet
// that lies inside the report or is refused; a parsed packet built again from its fields is the
// same bytes (with the checksum the frame prescribes), and parses back to the same fields.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "wheelbase/uFunctions.h"
#include "wheelbase/uPacket.h"

namespace {

using namespace brevak;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool SameFields(const TPacketView& a, const TPacketView& b) {
  return a.length == b.length && a.slot == b.slot && a.type == b.type && a.id == b.id &&
         a.index == b.index && a.operation == b.operation && a.checksum == b.checksum &&
         std::ranges::equal(a.payload, b.payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> report(data, size);
  const auto packet = ParsePacket(report);
  if (!packet) return 0;

  const size_t n = packet->payload.size();
  Require(packet->length == 9 + n && packet->length <= size);
  Require(packet->payload.data() == data + PacketHeaderSize);
  Require(packet->checksum == data[PacketHeaderSize + n]);

  // One report holds at most 55 payload bytes; a longer frame can be parsed but never built.
  if (n > MaxPacketSize - 9) return 0;
  TPacket rebuilt = n == 0 ? MakePacket(packet->slot, packet->operation, packet->type, packet->id, packet->index)
                           : MakeWritePacket(packet->slot, packet->operation, packet->type, packet->index, packet->payload);
  rebuilt.bytes[5] = packet->id;  // a write leaves the request id to its sender
  const uint8_t checksum = n == 0 ? 0 : PacketChecksum(packet->payload[0]);
  Require(rebuilt.length == packet->length);
  Require(std::ranges::equal(rebuilt.View().first(packet->length - 1u), report.first(packet->length - 1u)));
  Require(rebuilt.bytes[PacketHeaderSize + n] == checksum);

  const auto again = ParsePacket(rebuilt.View());
  Require(again.has_value());
  TPacketView expected = *packet;
  expected.checksum = checksum;
  Require(SameFields(*again, expected));
  return 0;
}
