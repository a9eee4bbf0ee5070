#include "links/TWheelBaseLink.h"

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

TWheelBaseLink::TWheelBaseLink(QObject* parent) : QObject(parent) {
  FProfileLoadTimeout.setObjectName(QStringLiteral("ProfileLoadTimeout"));
  FProfileLoadTimeout.setSingleShot(true);
  FProfileLoadTimeout.setInterval(ProfileLoadTimeLimit);
  connect(&FProfileLoadTimeout, &QTimer::timeout, this, &TWheelBaseLink::ProfileLoadTimeoutTimer);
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

void TWheelBaseLink::Sent(uint8_t objectType, std::span<const uint8_t> record) {
  Wrote(objectType, record);
  FPending.erase(objectType);
}

void TWheelBaseLink::Wrote(uint8_t objectType, std::span<const uint8_t> record) {
  FDevice[objectType].assign(record.begin(), record.end());
}

void TWheelBaseLink::LetGo(THidController& hidCtl) {
  if (FCommand) hidCtl.CheckIn(FCommand);
}

void TWheelBaseLink::Gone(THidController& hidCtl, THidDevice* hidDev) {
  // The references are returned to the HID layer rather than just forgotten, so that nothing of
  // the vanished device stays open.
  if (FCommand) hidCtl.CheckIn(FCommand);
  if (FData == hidDev) hidCtl.CheckIn(FData);
}

bool TWheelBaseLink::CheckPresence(THidController& hidCtl) {
  if (FCommand && FCommand->IsPluggedIn()) return true;
  if (FCommand) hidCtl.CheckIn(FCommand);
  return false;
}

void TWheelBaseLink::LoadProfile(TCommandChannel& channel, THidDevice* dev, uint8_t slot) {
  channel.Load(dev, slot);
  // Without a wheel base nothing was asked and nothing will answer: no load is under way, and no
  // later acknowledgement can end one by writing the Base tab over the profile.
  if (!dev) return;
  ReadProfileConfig(channel, dev, slot);
  FProfileLoading.Mark(LoadingMark, true);
  FProfileLoadTimeout.start();
}

void TWheelBaseLink::ReadProfileConfig(TCommandChannel& channel, THidDevice* dev, uint8_t slot) {
  if (!dev) return;
  for (const TProfileRecord& record : ProfileRecords) channel.Recv(dev, WheelBaseObject(record.type), slot);
  for (const TProfileRecord& record : ProfileRecords) FProfileLoading.Mark(record.mark, true);
}

void TWheelBaseLink::Acknowledged(uint8_t requestId) {
  if (!ProfileLoading()) return;
  bool complete = true;
  for (const TProfileRecord& record : ProfileRecords) {
    if (WheelBaseObject(record.type).requestId == requestId) FProfileLoading.Mark(record.mark, false);
    complete = complete && FProfileLoading.IsCleared(record.mark);
  }
  if (!complete) return;
  emit profileLoaded();
  if (ProfileLoading()) EndProfileLoad({});
}

void TWheelBaseLink::EndProfileLoad(const QString& message) {
  FProfileLoading.Mark(LoadingMark, false);
  FProfileLoadTimeout.stop();
  if (!message.isEmpty()) emit status(message);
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
