#pragma once
// Sending command packets to the devices and keeping track of the requests that expect a reply.
// No window: the outcome of each write goes to the status function it is given, and why a device
// couldn't be written to the log function.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include <QString>

#include "links/uNameValueList.h"
#include "wheelbase/uPacket.h"

namespace brevak {

class THidDevice;
struct TObjectRow;

class TCommandChannel {
 public:
  using TReport = std::function<void(const QString&)>;
  TCommandChannel(TReport status, TReport log) : FStatus(std::move(status)), FLog(std::move(log)) {}

  // One output report of the device's size, the packet at its start; whether it reached the device.
  bool Send(THidDevice* dev, const uint8_t* cmdBytes, const QString& rqType, uint8_t len);
  bool Send(THidDevice* dev, const TPacket& packet, const QString& rqType) {
    return Send(dev, packet.bytes.data(), rqType, packet.length);
  }
  // A read whose reply is tracked under `reqID` in RequestQ. Nothing without a device. Whether the
  // read went out.
  bool Recv(THidDevice* dev, uint8_t profile, uint8_t reqTyp, uint8_t reqObj, uint8_t reqID,
            const QString& identifier);
  // The read and the write of a catalogue object; `profileSlot` is the selected profile's.
  bool Recv(THidDevice* dev, const TObjectRow& object, uint8_t profileSlot);
  bool Send(THidDevice* dev, const TObjectRow& object, uint8_t profileSlot, std::span<const uint8_t> payload);
  bool Load(THidDevice* dev, uint8_t profile);
  void Save(THidDevice* dev, uint8_t profile);
  // Acknowledges the reply to `id`; the packet carries the selected profile's slot.
  void SendAck(THidDevice* dev, uint8_t profileSlot, uint8_t id);

  // Pending requests: name = request id in decimal, "1" pending, "0" acknowledged. A request id
  // asked for again before its reply came stays pending until every reply is acknowledged.
  const TNameValueList& RequestQ() const { return FRequestQ; }
  // How many requests of `id` went out, and how many of their replies were acknowledged. A device
  // answers in turn, so the reply acknowledged as number n answers the request sent as number n.
  uint64_t Asked(uint8_t id) const { return FAsked[id]; }
  uint64_t Answered(uint8_t id) const { return FAnswered[id]; }
  // The replies still owed to the reads of `id` will not come (the device is gone, or a load gave
  // up waiting for them): the next reply answers the reads sent from now on. `RequestQ` is left as
  // it is, so a reply that does come is still taken.
  void Forget(uint8_t id) { FAnswered[id] = FAsked[id]; }

  // An action whose steps each send a packet (Apply, Save, OK): every step goes out even after one
  // failed, and the first failure's message is the one the status keeps, rather than a later
  // step's success. Nested actions count as one.
  void BeginCompound() { ++FCompoundDepth; }
  void EndCompound();
  // A compound action for as long as it is held.
  class TCompoundAction {
   public:
    explicit TCompoundAction(TCommandChannel& channel) : FChannel(channel) { FChannel.BeginCompound(); }
    ~TCompoundAction() { FChannel.EndCompound(); }
    TCompoundAction(const TCompoundAction&) = delete;
    TCompoundAction& operator=(const TCompoundAction&) = delete;

   private:
    TCommandChannel& FChannel;
  };

 private:
  bool Failed(const QString& status);

  TReport FStatus;
  TReport FLog;
  TNameValueList FRequestQ;
  std::array<uint64_t, 256> FAsked{}, FAnswered{};
  int FCompoundDepth = 0;    // compound actions under way, nested ones included
  QString FCompoundFailure;  // the status message of their first failed step
};

// Holds a compound action of `channel` for as long as it lives; none without a channel.
class TCompoundScope {
 public:
  explicit TCompoundScope(TCommandChannel* channel) : FChannel(channel) {
    if (FChannel) FChannel->BeginCompound();
  }
  ~TCompoundScope() {
    if (FChannel) FChannel->EndCompound();
  }
  TCompoundScope(const TCompoundScope&) = delete;
  TCompoundScope& operator=(const TCompoundScope&) = delete;

 private:
  TCommandChannel* FChannel;
};

}  // namespace brevak
