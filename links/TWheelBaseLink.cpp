#include "links/TWheelBaseLink.h"

#include "protocol/uCatalogue.h"

namespace brevak {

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

}  // namespace brevak
