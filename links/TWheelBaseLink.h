#pragma once
// What the program knows of the wheel base apart from any window: the configuration each of its
// objects last reported, its firmware version, and which fields hold a value the user imported
// and has not sent yet. A reply never overwrites such a field; a write that went out makes its
// values the wheel base's. It also carries a profile load through: the wheel base loads the slot,
// its three profile records are read, and once all three replies are acknowledged profileLoaded()
// asks for the Base tab to be written back; a load whose replies don't come within two seconds,
// or whose wheel base goes away, ends with a status message.

#include <chrono>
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
#include <QTimer>

#include "links/uNameValueList.h"

namespace brevak {

class TCommandChannel;
class THidController;
class THidDevice;

enum class TUse { None, Kept, New };

// Takes the device at `idx` into `current`. A device that `current` already holds stays checked
// out (TUse::Kept): the requests it was sent a moment ago are answered on that connection, and
// checking it in and out again would drop the replies still on their way.
TUse TakeIntoUse(THidController& hidCtl, THidDevice*& current, THidDevice* hidDev, int idx);

class TWheelBaseLink : public QObject {
  Q_OBJECT
 public:
  explicit TWheelBaseLink(QObject* parent = nullptr);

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

  // The wheel base's interfaces as checked out of the HID controller: the command interface,
  // written to and answering, and the data interface, which only reports.
  THidDevice* Command() const { return FCommand; }
  THidDevice* Data() const { return FData; }
  TUse TakeUpCommand(THidController& hidCtl, THidDevice* hidDev, int idx) {
    return TakeIntoUse(hidCtl, FCommand, hidDev, idx);
  }
  TUse TakeUpData(THidController& hidCtl, THidDevice* hidDev, int idx) { return TakeIntoUse(hidCtl, FData, hidDev, idx); }
  // The command interface goes back to the HID layer (sleep, closing): the data interface the
  // controller returns itself.
  void LetGo(THidController& hidCtl);
  // `hidDev` of the wheel base is gone: both interfaces go back to the HID layer.
  void Gone(THidController& hidCtl, THidDevice* hidDev);
  // The connection monitor's check: whether the command interface is there and plugged in; one
  // that was unplugged goes back to the HID layer.
  bool CheckPresence(THidController& hidCtl);

  static constexpr std::chrono::milliseconds ProfileLoadTimeLimit{2000};
  // Tells the wheel base to load profile `slot` and reads its records back; without a wheel base
  // nothing is asked and no load is under way.
  void LoadProfile(TCommandChannel& channel, THidDevice* dev, uint8_t slot);
  // Reads the records a profile holds (wheel base, user effect, telemetry) from profile `slot`.
  void ReadProfileConfig(TCommandChannel& channel, THidDevice* dev, uint8_t slot);
  // The reply to request `requestId` was acknowledged.
  void Acknowledged(uint8_t requestId);
  // Ends a load under way; `status` is told if not empty.
  void EndProfileLoad(const QString& status);
  void ProfileLoadTimeoutTimer();
  void DeviceUnplugged(THidDevice* dev);
  bool ProfileLoading() const;
  // The load's marks: "Loading" and one per record read ("1" asked, "0" acknowledged).
  const TNameValueList& ProfileLoadMarks() const { return FProfileLoading; }

 signals:
  void configurationArrived(uint8_t objectType);
  void firmwareArrived(const QString& version);
  // Every record of the profile being loaded is in: the Base tab is written back now. A load
  // still under way when this returns ends without a status message.
  void profileLoaded();
  void status(const QString& message);

 private:
  std::map<uint8_t, std::vector<uint8_t>> FDevice;
  std::map<uint8_t, std::set<std::string, std::less<>>> FPending;
  QString FFirmware;
  THidDevice* FCommand = nullptr;
  THidDevice* FData = nullptr;
  TNameValueList FProfileLoading;
  QTimer FProfileLoadTimeout{this};  // single shot, started by each profile load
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
