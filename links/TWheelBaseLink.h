#pragma once
// What the program knows of the wheel base apart from any window: the configuration each of its
// objects last reported, its firmware version, and which fields hold a value the user imported
// and has not sent yet. A reply never overwrites such a field; a write that went out makes its
// values the wheel base's.

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>

namespace brevak {

class TWheelBaseLink : public QObject {
  Q_OBJECT
 public:
  explicit TWheelBaseLink(QObject* parent = nullptr) : QObject(parent) {}

  // A reply to a read: a configuration record or the firmware version (object type 0). Payloads
  // of other objects change nothing.
  void TakeReply(uint8_t objectType, std::span<const uint8_t> payload);
  // The record the wheel base last reported or was last sent for `objectType`; none before.
  std::optional<std::vector<uint8_t>> DeviceRecord(uint8_t objectType) const;
  bool Knows(uint8_t objectType) const { return FDevice.contains(objectType); }
  QString FirmwareVersion() const { return FFirmware; }  // empty until the wheel base said

  // A field of `objectType`'s record that the user set and has not sent.
  void MarkPending(uint8_t objectType, std::string_view field);
  bool IsPending(uint8_t objectType, std::string_view field) const;
  bool HasPending(uint8_t objectType) const;
  // Every field of the record is pending: nothing of the wheel base's is left to show.
  template <class R>
  bool AllPending(uint8_t objectType) const;
  // The record went out to the wheel base: it is the wheel base's now, nothing of it is pending.
  void Sent(uint8_t objectType, std::span<const uint8_t> record);
  // The record went out with the wheel base's own values for the pending fields: those stay
  // pending.
  void Wrote(uint8_t objectType, std::span<const uint8_t> record);
  // `record` with each pending field taken from the wheel base's record, when there is one.
  template <class R>
  R WithDeviceValuesForPending(uint8_t objectType, R record) const;

 signals:
  void configurationArrived(uint8_t objectType);
  void firmwareArrived(const QString& version);

 private:
  std::map<uint8_t, std::vector<uint8_t>> FDevice;
  std::map<uint8_t, std::set<std::string, std::less<>>> FPending;
  QString FFirmware;
};

template <class R>
bool TWheelBaseLink::AllPending(uint8_t objectType) const {
  bool all = true;
  R record{};
  record.VisitFields([&]<class V>(std::string_view name, V value) {
    all = all && IsPending(objectType, name);
    return value;
  });
  return all;
}

template <class R>
R TWheelBaseLink::WithDeviceValuesForPending(uint8_t objectType, R record) const {
  const std::optional<std::vector<uint8_t>> bytes = DeviceRecord(objectType);
  if (!bytes || !HasPending(objectType)) return record;
  R device = R::Decode(*bytes);
  // Both records list their fields in the same order: the device's are collected, then put in
  // place of the pending ones.
  std::vector<std::vector<uint8_t>> values;
  device.VisitFields([&]<class V>(std::string_view, V value) {
    std::vector<uint8_t> raw(sizeof(V));
    std::memcpy(raw.data(), &value, sizeof(V));
    values.push_back(std::move(raw));
    return value;
  });
  size_t i = 0;
  record.VisitFields([&]<class V>(std::string_view name, V value) {
    const std::vector<uint8_t>& raw = values[i++];
    if (!IsPending(objectType, name)) return value;
    V fromDevice;
    std::memcpy(&fromDevice, raw.data(), sizeof(V));
    return fromDevice;
  });
  return record;
}

}  // namespace brevak
