/*
 * Sends command packets to a HID device as zero-padded output reports and keeps per-request
 * bookkeeping. Each read that goes out raises the asked count for its request id, and each
 * acknowledgement raises the answered count, never past the asks. The request queue keeps an id
 * marked while its answers lag its asks. A failure reaches FStatus at once; inside a compound
 * action the first one is kept and told again when the outermost scope ends, so it is the status
 * left showing.
 */
#include "links/uCommandChannel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "device/uHidController.h"
#include "protocol/uCatalogue.h"

namespace brevak {

namespace {
const QString SendFailed = QStringLiteral("Failed to send data to device");
constexpr uint8_t AckByte = 0x90;

QString Text(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }
}  // namespace

void TCommandChannel::EndCompound() {
  // Only the outermost end re-tells the kept failure: at depth 2 the first end returns, the second
  // reports. std::exchange empties it so the next compound starts clear.
  if (--FCompoundDepth > 0) return;
  if (!FCompoundFailure.isEmpty()) FStatus(std::exchange(FCompoundFailure, QString()));
}

bool TCommandChannel::Failed(const QString& status) {
  FStatus(status);
  // Only the first failure of a compound is kept; later ones show briefly, then give way to it at
  // EndCompound.
  if (FCompoundDepth > 0 && FCompoundFailure.isEmpty()) FCompoundFailure = status;
  return false;
}

bool TCommandChannel::Send(THidDevice* dev, const uint8_t* cmdBytes, const QString& rqType, uint8_t len) {
  if (!dev) return Failed(SendFailed);
  if (!dev->HasReadWriteAccess()) {
    FLog('[' + rqType + ']' + dev->ProductName() + QStringLiteral(" is not accessible"));
    return Failed('[' + rqType + QStringLiteral("]Device not accessible"));
  }
  // One output report of the device's size, the packet at its start and zeros after it. A packet
  // that doesn't fit the device's report is not cut short: it isn't sent at all.
  const size_t reportSize = dev->Caps().OutputReportByteLength;
  uint32_t written = 0;
  bool sent = false;
  // E.g. a 64-byte report and a 10-byte packet: the packet's 10 bytes, then 54 zeros.
  if (len <= reportSize) {
    std::vector<uint8_t> report(reportSize, 0);
    std::copy_n(cmdBytes, len, report.begin());
    sent = dev->WriteFile(report.data(), static_cast<uint32_t>(report.size()), written);
  }
  if (!sent) return Failed(SendFailed);
  FStatus('[' + rqType + QStringLiteral("]Data successfully sent (") + QString::number(len) + QStringLiteral(") bytes"));
  return true;
}

bool TCommandChannel::Recv(THidDevice* dev, uint8_t profile, uint8_t reqTyp, uint8_t reqObj, uint8_t reqID,
                           const QString& identifier) {
  if (!dev) return false;
  const bool sent = Send(dev, MakePacket(profile, TOperation::Read, reqTyp, reqID, reqObj), identifier);
  // Only a read that went out is counted, so an unsent one is never waited on as an answer.
  if (sent) ++FAsked[reqID];
  FRequestQ.Mark(QString::number(reqID), true);
  return sent;
}

bool TCommandChannel::Recv(THidDevice* dev, const TObjectRow& object, uint8_t profileSlot) {
  // Hardware-slot objects are read from HardwareSlot whatever profile is selected; objects of
  // neither slot kind use slot 0.
  const uint8_t slot = object.readSlot == TReadSlot::Hardware  ? HardwareSlot
                       : object.readSlot == TReadSlot::Profile ? profileSlot
                                                               : 0;
  return Recv(dev, slot, object.type, object.readIndex, object.requestId, Text(object.readName));
}

bool TCommandChannel::Send(THidDevice* dev, const TObjectRow& object, uint8_t profileSlot,
                           std::span<const uint8_t> payload) {
  return Send(dev, MakeWritePacket(profileSlot, TOperation::Write, object.writeType, object.writeIndex, payload),
              Text(object.writeName));
}

bool TCommandChannel::Load(THidDevice* dev, uint8_t profile) {
  const bool sent = Send(dev, MakePacket(profile, TOperation::LoadProfile, 0, ProfileRequestId, 255),
                         QStringLiteral("Load-") + QString::number(profile));
  // Load counts no ask, so unless a read with this id is outstanding, the next acknowledgement of
  // it clears the mark.
  FRequestQ.Mark(QString::number(ProfileRequestId), true);
  return sent;
}

void TCommandChannel::Save(THidDevice* dev, uint8_t profile) {
  Send(dev, MakePacket(profile, TOperation::SaveProfile, 0, ProfileRequestId, 255),
       QStringLiteral("Save-") + QString::number(profile));
  FRequestQ.Mark(QString::number(ProfileRequestId), true);
}

void TCommandChannel::SendAck(THidDevice* dev, uint8_t profileSlot, uint8_t id) {
  Send(dev, MakePacket(profileSlot, TOperation::Ack, AckByte, id, AckByte), QStringLiteral("Ack"));
  // A reply nobody asked for (the shifter's, which answer each other) counts for nothing.
  if (FAnswered[id] < FAsked[id]) ++FAnswered[id];
  // E.g. two reads asked and one acknowledged: 1 < 2 keeps the id marked; the second
  // acknowledgement clears it.
  FRequestQ.Mark(QString::number(id), FAnswered[id] < FAsked[id]);
}

}  // namespace brevak
