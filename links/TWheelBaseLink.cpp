#include "links/TWheelBaseLink.h"

#include "wheelbase/uLittleEndian.h"

#include "device/uHidController.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"

namespace brevak {

namespace {
const QString LoadingMark = QStringLiteral("Loading");
// The records a profile holds, each with its mark while the load waits for it.
struct TProfileRecord {
  uint8_t type;
  QString mark;
};
const TProfileRecord ProfileRecords[] = {{ObjectType::WheelBaseConfig, QStringLiteral("WheelBase")},
                                         {ObjectType::UserEffectConfig, QStringLiteral("UserEffect")},
                                         {ObjectType::Telemetry, QStringLiteral("Telemetry")}};
}  // namespace

TUse TakeIntoUse(THidController& hidCtl, THidDevice*& current, THidDevice* hidDev, int idx) {
  if (current == hidDev) return TUse::Kept;
  if (current) hidCtl.CheckIn(current);
  return hidCtl.CheckOutByIndex(current, idx) ? TUse::New : TUse::None;
}

bool IsCommandInterface(const THidDevice& dev) {
  return dev.HasReadWriteAccess() && dev.Caps().OutputReportByteLength == CommandReportSize;
}

TWheelBaseLink::TWheelBaseLink(QObject* parent) : QObject(parent) {
  FProfileLoadTimeout.setObjectName(QStringLiteral("ProfileLoadTimeout"));
  FProfileLoadTimeout.setSingleShot(true);
  FProfileLoadTimeout.setInterval(ProfileLoadTimeLimit);
  connect(&FProfileLoadTimeout, &QTimer::timeout, this, &TWheelBaseLink::ProfileLoadTimeoutTimer);
}

void TWheelBaseLink::UseChannel(TCommandChannel& channel, std::function<uint8_t()> profileSlot) {
  FChannel = &channel;
  FProfileSlot = std::move(profileSlot);
}

void TWheelBaseLink::TakeReport(uint8_t reportID, std::span<const uint8_t> body, int offset) {
  if (FSleeping) return;
  if (reportID == JoystickReportId) {
    emit joystickReport(TJoystickReport::Decode(body), body);
    return;
  }
  if (reportID != ReplyReportId) return;

  const size_t s = offset == 1 ? 1 : 0;
  const auto type = le::Get<uint8_t>(body, s);
  const auto id = le::Get<uint8_t>(body, s + 1);
  const bool streamed = id == StatisticsRequestId;
  if (!streamed && !(FChannel && FChannel->RequestQ().IsSet(QString::number(id)))) return;
  // A reply carries the object type its read asked for. One that doesn't is no answer to it (a
  // corrupt report): it is dropped and the read stays pending, so that a profile load can't end
  // without the record it asked for and write the Base tab over the profile.
  if (const TObjectRow* expected = FindWheelBaseRead(id); expected && expected->replyType != type) {
    emit log(QStringLiteral("Reply to request %1 ignored: object type %2 instead of %3").arg(id).arg(type).arg(expected->replyType));
    return;
  }
  const std::span<const uint8_t> payload = body.size() > s + 2 ? body.subspan(s + 2) : std::span<const uint8_t>();
  // A configuration reply cut short is neither taken nor acknowledged: zeros in place of its
  // missing fields would go back to the wheel base with the next Apply, which a profile load runs
  // at once. Its request stays pending for a whole reply.
  const TObjectRow* row = FindReply(TDeviceRole::WheelBase, type);
  if (const size_t size = row && !row->streamed && !row->writeName.empty() ? row->recordSize : 0; payload.size() < size) {
    emit log(QStringLiteral("Short reply to request %1 ignored (%2 of %3 bytes)").arg(id).arg(payload.size()).arg(size));
    return;
  }

  TakeReply(type, payload);
  if (streamed) {
    emit statisticsArrived(type, payload);
    return;
  }
  emit replyArrived(type, payload);
  Acknowledge(id);
}

void TWheelBaseLink::Read(uint8_t objectType) {
  if (FChannel) FChannel->Recv(FCommand, WheelBaseObject(objectType), ProfileSlot());
}

bool TWheelBaseLink::Write(uint8_t objectType, std::span<const uint8_t> record) {
  return FChannel && FChannel->Send(FCommand, WheelBaseObject(objectType), ProfileSlot(), record);
}

bool TWheelBaseLink::Apply(uint8_t objectType, std::span<const uint8_t> record) {
  if (!Write(objectType, record)) return false;
  Sent(objectType, record);
  return true;
}

bool TWheelBaseLink::WriteBack(uint8_t objectType, std::span<const uint8_t> record) {
  if (!Write(objectType, record)) return false;
  Wrote(objectType, record);
  return true;
}

void TWheelBaseLink::ApplyBase(const TWheelBaseConfig& wheelBase, const TUserEffectConfig& userEffect) {
  const TCompoundScope action(FChannel);
  Apply(ObjectType::WheelBaseConfig, wheelBase.Encode());
  Apply(ObjectType::UserEffectConfig, userEffect.Encode());
}

void TWheelBaseLink::WriteBackProfile(const TWheelBaseConfig& wheelBase, const TUserEffectConfig& userEffect) {
  const TCompoundScope action(FChannel);
  WriteBack(ObjectType::WheelBaseConfig, WithDeviceValuesForPending(ObjectType::WheelBaseConfig, wheelBase).Encode());
  WriteBack(ObjectType::UserEffectConfig, WithDeviceValuesForPending(ObjectType::UserEffectConfig, userEffect).Encode());
}

void TWheelBaseLink::ApplyHardware(const TJoystickConfig& joystick, const TMotorConfig& motor) {
  const TCompoundScope action(FChannel);
  Apply(ObjectType::JoystickConfig, joystick.Encode());
  Apply(ObjectType::MotorConfig, motor.Encode());
}

void TWheelBaseLink::ApplyGeneral(const TGeneralConfig& general) { Apply(ObjectType::GeneralConfig, general.Encode()); }

void TWheelBaseLink::SaveHardware(const TJoystickConfig& joystick, const TMotorConfig& motor) {
  const TCompoundScope action(FChannel);
  ApplyHardware(joystick, motor);
  Save(HardwareSlot);
  SendCommand(TOperation::Restart, QStringLiteral("Restart"));
}

void TWheelBaseLink::Save(uint8_t slot) {
  if (FChannel) FChannel->Save(FCommand, slot);
  if (slot == HardwareSlot) return;
  FActiveEntry.clear();
  FActiveSlot = slot;
}

bool TWheelBaseLink::SendCommand(TOperation operation, const QString& name) {
  return FChannel && FChannel->Send(FCommand, MakePacket(ProfileSlot(), operation), name);
}

void TWheelBaseLink::Acknowledge(uint8_t requestId) {
  if (!FChannel) return;
  FChannel->SendAck(FCommand, ProfileSlot(), requestId);
  Acknowledged(requestId);
}

void TWheelBaseLink::TakeReply(uint8_t objectType, std::span<const uint8_t> payload) {
  if (objectType == ObjectType::FirmwareVersion) {
    FFirmware = QString::fromStdString(TFirmwareVersion::Decode(payload).ToString());
    emit firmwareArrived(FFirmware);
    return;
  }
  const TObjectRow* row = FindReply(TDeviceRole::WheelBase, objectType);
  if (!row || row->streamed || row->recordSize == 0 || payload.size() < row->recordSize) return;
  FDevice[objectType].assign(payload.begin(), payload.begin() + std::ptrdiff_t(row->recordSize));
  emit configurationArrived(objectType);
}

std::optional<std::vector<uint8_t>> TWheelBaseLink::DeviceRecord(uint8_t objectType) const {
  const auto it = FDevice.find(objectType);
  if (it == FDevice.end()) return std::nullopt;
  return it->second;
}

void TWheelBaseLink::MarkPending(uint8_t objectType, std::string_view field) {
  FPending[objectType].emplace(field);
}

bool TWheelBaseLink::IsPending(uint8_t objectType, std::string_view field) const {
  const auto it = FPending.find(objectType);
  return it != FPending.end() && it->second.contains(field);
}

bool TWheelBaseLink::HasPending(uint8_t objectType) const {
  const auto it = FPending.find(objectType);
  return it != FPending.end() && !it->second.empty();
}

void TWheelBaseLink::MarkEdited(uint8_t objectType, std::string_view field) {
  MarkPending(objectType, field);
  FEdited[objectType].emplace(field);
}

bool TWheelBaseLink::Edited(uint8_t objectType) const {
  const auto it = FEdited.find(objectType);
  return it != FEdited.end() && !it->second.empty();
}

void TWheelBaseLink::DropEdits(uint8_t objectType) {
  const auto edited = FEdited.find(objectType);
  if (edited == FEdited.end()) return;
  if (const auto pending = FPending.find(objectType); pending != FPending.end())
    for (const std::string& field : edited->second) pending->second.erase(field);
  FEdited.erase(edited);
}

void TWheelBaseLink::Sent(uint8_t objectType, std::span<const uint8_t> record) {
  Wrote(objectType, record);
  FPending.erase(objectType);
  FEdited.erase(objectType);
}

void TWheelBaseLink::Wrote(uint8_t objectType, std::span<const uint8_t> record) {
  FDevice[objectType].assign(record.begin(), record.end());
}

void TWheelBaseLink::LetGo(THidController& hidCtl) {
  if (FCommand) hidCtl.CheckIn(FCommand);
  ForgetReads();
}

void TWheelBaseLink::Gone(THidController& hidCtl, THidDevice* hidDev) {
  // The references are returned to the HID layer rather than just forgotten, so that nothing of
  // the vanished device stays open.
  if (FCommand) hidCtl.CheckIn(FCommand);
  if (FData == hidDev) hidCtl.CheckIn(FData);
  ForgetReads();
}

bool TWheelBaseLink::CheckPresence(THidController& hidCtl) {
  // The data interface too: unplugged while the system slept, its removal went unheard, and it
  // would stay checked out on a node that is gone.
  if (FData && !FData->IsPluggedIn()) hidCtl.CheckIn(FData);
  if (FCommand && FCommand->IsPluggedIn()) return true;
  if (FCommand) hidCtl.CheckIn(FCommand);
  ForgetReads();
  return false;
}

void TWheelBaseLink::ForgetReads() {
  if (!FChannel) return;
  for (const TObjectRow& object : Objects)
    if (object.device == TDeviceRole::WheelBase && !object.readName.empty()) FChannel->Forget(object.requestId);
}

TUse TWheelBaseLink::TakeUp(THidController& hidCtl, THidDevice* hidDev, int idx) {
  if (!IsCommandInterface(*hidDev)) {
    // The second interface only reports; nothing is ever sent to it.
    TakeUpData(hidCtl, hidDev, idx);
    return TUse::None;
  }
  // Every plug-in lists the interfaces several times (the arrival, the change, each interface):
  // the connection is told once, when it is new.
  const TUse use = TakeUpCommand(hidCtl, hidDev, idx);
  if (use == TUse::New) {
    emit connected();
    if (!FCommand->CapsNote().isEmpty()) emit log(FCommand->CapsNote());
    Read(ObjectType::FirmwareVersion);
  }
  return use;
}

void TWheelBaseLink::Unplugged(THidController& hidCtl, THidDevice* hidDev) {
  Gone(hidCtl, hidDev);
  emit disconnected();
}

void TWheelBaseLink::Monitor(THidController& hidCtl) {
  if (!CheckPresence(hidCtl)) emit disconnected();
}

void TWheelBaseLink::Suspend(THidController& hidCtl) {
  FSleeping = true;
  // The command interface goes back to the HID layer, not just out of our hands: a wheel base that
  // stays plugged in through the sleep can then be checked out again by the enumeration after the
  // resume, instead of staying without a command channel until it is re-plugged.
  LetGo(hidCtl);
}

void TWheelBaseLink::LoadProfile(TCommandChannel& channel, THidDevice* dev, uint8_t slot) {
  FActiveEntry.clear();
  FActiveSlot = slot;
  // Without a wheel base, or when the load or a read didn't go out, nothing will answer: no load is
  // under way, and no later acknowledgement can end one by writing the Base tab over the profile.
  // The status bar keeps the failure's message.
  if (!channel.Load(dev, slot) || !ReadProfileConfig(channel, dev, slot)) {
    if (ProfileLoading()) EndProfileLoad({});
    return;
  }
  // The profile's records show as the wheel base has them in the slot (their replies come later):
  // what the user changed by hand gives way to them.
  for (const TProfileRecord& record : ProfileRecords) DropEdits(record.type);
  FProfileLoading.Mark(LoadingMark, true);
  FProfileLoadTimeout.start();
}

bool TWheelBaseLink::ReadProfileConfig(TCommandChannel& channel, THidDevice* dev, uint8_t slot) {
  if (!dev) return false;
  bool sent = true;
  for (const TProfileRecord& record : ProfileRecords) {
    const TObjectRow& object = WheelBaseObject(record.type);
    sent = channel.Recv(dev, object, slot) && sent;
    // Replies to reads sent before this one come first: only the reply to this read is the slot's.
    FLoadTickets[object.requestId] = channel.Asked(object.requestId);
  }
  for (const TProfileRecord& record : ProfileRecords) FProfileLoading.Mark(record.mark, true);
  return sent;
}

void TWheelBaseLink::Acknowledged(uint8_t requestId) {
  if (!ProfileLoading()) return;
  bool complete = true;
  for (const TProfileRecord& record : ProfileRecords) {
    const uint8_t id = WheelBaseObject(record.type).requestId;
    if (id == requestId && FChannel && FChannel->Answered(id) >= FLoadTickets[id])
      FProfileLoading.Mark(record.mark, false);
    complete = complete && FProfileLoading.IsCleared(record.mark);
  }
  if (!complete) return;
  emit profileLoaded();
  if (ProfileLoading()) EndProfileLoad({});
}

void TWheelBaseLink::EndProfileLoad(const QString& message) {
  FProfileLoading.Mark(LoadingMark, false);
  FProfileLoadTimeout.stop();
  // A reply the load gave up on would otherwise be waited for by every later load.
  ForgetReads();
  if (!message.isEmpty()) emit status(message);
  emit profileLoadEnded();
}

void TWheelBaseLink::ProfileLoadTimeoutTimer() {
  if (ProfileLoading()) EndProfileLoad(QStringLiteral("Profile load timed out: the wheel base did not answer"));
}

void TWheelBaseLink::DeviceUnplugged(THidDevice* dev) {
  if (!dev || !ProfileLoading()) return;
  const THidAttributes attributes = dev->Attributes();
  if (attributes.VendorID == VendorId && attributes.ProductID == WheelBaseProductId)
    EndProfileLoad(QStringLiteral("Profile load canceled: the wheel base was removed"));
}

bool TWheelBaseLink::ProfileLoading() const { return FProfileLoading.IsSet(LoadingMark); }

}  // namespace brevak
