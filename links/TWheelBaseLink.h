#pragma once
// What the program knows of the wheel base apart from any window: the configuration each of its
// objects last reported, its firmware version, and which fields hold a value the user imported
// and has not sent yet. A reply never overwrites such a field; a write that went out makes its
// values the wheel base's. It also carries a profile load through: the wheel base loads the slot,
// its three profile records are read, and once all three replies are acknowledged profileLoaded()
// asks for the Base tab to be written back; a load whose replies don't come within two seconds,
// or whose wheel base goes away, ends with a status message.
// Every input report of the wheel base comes here, whatever the window shows: a reply to a pending
// read is checked, taken and acknowledged, and the rest of the program hears of it by the signals.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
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
#include "wheelbase/uPacket.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

class TCommandChannel;
class THidController;
class THidDevice;

enum class TUse { None, Kept, New };

// Takes the device at `idx` into `current`. A device that `current` already holds stays checked
// out (TUse::Kept): the requests it was sent a moment ago are answered on that connection, and
// checking it in and out again would drop the replies still on their way.
TUse TakeIntoUse(THidController& hidCtl, THidDevice*& current, THidDevice* hidDev, int idx);

// The wheel base's command interface is the one that can be written and takes command reports.
bool IsCommandInterface(const THidDevice& dev);

class TWheelBaseLink : public QObject {
  Q_OBJECT
 public:
  explicit TWheelBaseLink(QObject* parent = nullptr);

  // The channel the link sends through, and the profile slot its packets carry (the selected
  // profile's). Until it is given, nothing is sent.
  void UseChannel(TCommandChannel& channel, std::function<uint8_t()> profileSlot);
  TCommandChannel* Channel() const { return FChannel; }
  uint8_t ProfileSlot() const { return FProfileSlot ? FProfileSlot() : 0; }

  // An input report of the wheel base. `offset` 0: a report of the command interface, its id in
  // `reportID`; 1: a report of the data interface, a reply with one leading byte whatever its id.
  // Nothing is taken while the link sleeps.
  void TakeReport(uint8_t reportID, std::span<const uint8_t> body, int offset);
  // The read of `objectType` on the command interface.
  void Read(uint8_t objectType);
  // The write of `objectType`'s record; false when it didn't go out (the status says why).
  bool Write(uint8_t objectType, std::span<const uint8_t> record);
  // Apply on the Base tab: the wheel base and user-effect records, both sent even if the first
  // fails; the first failure's message is the status kept. What went out is the wheel base's now.
  void ApplyBase(const TWheelBaseConfig& wheelBase, const TUserEffectConfig& userEffect);
  // The end of a profile load: the Base tab's records written back as they show, with the wheel
  // base's own values in place of the pending fields, which stay pending.
  void WriteBackProfile(const TWheelBaseConfig& wheelBase, const TUserEffectConfig& userEffect);
  // Apply on the Hardware tab, the same for the joystick and motor records.
  void ApplyHardware(const TJoystickConfig& joystick, const TMotorConfig& motor);
  // OK in the Preferences, without the save that follows it there.
  void ApplyGeneral(const TGeneralConfig& general);
  // Save on the Hardware tab: Apply, then both stored in the hardware slot and the wheel base
  // restarted to take them up.
  void SaveHardware(const TJoystickConfig& joystick, const TMotorConfig& motor);
  // The wheel base stores its working configuration in profile `slot`; an on-device profile's slot
  // makes that profile the active one.
  void Save(uint8_t slot);

  // The library entry last applied or stored, until an on-device profile is loaded or saved:
  // the profile that is active. Empty: the on-device profile of ActiveSlot() is.
  QString ActiveEntry() const { return FActiveEntry; }
  void SetActiveEntry(const QString& name) { FActiveEntry = name; }
  // The slot of the on-device profile last loaded or saved; before any, the selected one. Picking
  // another profile in the window selects it for the writes that follow, but the wheel base works
  // with the one it loaded until it loads another.
  uint8_t ActiveSlot() const { return FActiveSlot ? FActiveSlot : ProfileSlot(); }
  // A one-shot command (calibrate, centre, restart) on the command interface; whether it went out.
  bool SendCommand(TOperation operation, const QString& name);

  // A reply to a read: a configuration record or the firmware version (object type 0). Payloads
  // of other objects change nothing.
  void TakeReply(uint8_t objectType, std::span<const uint8_t> payload);
  // The record the wheel base last reported or was last sent for `objectType`; none before.
  std::optional<std::vector<uint8_t>> DeviceRecord(uint8_t objectType) const;
  bool Knows(uint8_t objectType) const { return FDevice.contains(objectType); }
  // "0.0.0.0" until the wheel base said.
  QString FirmwareVersion() const { return FFirmware; }

  // A field of `objectType`'s record that the user set and has not sent.
  void MarkPending(uint8_t objectType, std::string_view field);
  bool IsPending(uint8_t objectType, std::string_view field) const;
  bool HasPending(uint8_t objectType) const;
  // Every field of the record is pending: nothing of the wheel base's is left to show.
  template <class R>
  bool AllPending(uint8_t objectType) const;
  // The user changed `field` of `objectType`'s record by hand: it is pending like an imported value,
  // so no re-read, tab shown or re-connection replaces it, until the record is sent, the user
  // drops the change (Cancel in the Preferences), or a profile load shows the profile afresh.
  void MarkEdited(uint8_t objectType, std::string_view field);
  bool Edited(uint8_t objectType) const;
  // The changes made by hand to `objectType`'s record are dropped: their fields show the wheel
  // base's values again.
  void DropEdits(uint8_t objectType);
  // The record went out to the wheel base: it is the wheel base's now, nothing of it is pending
  // or edited.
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
  // Takes `hidDev`, one of the wheel base's interfaces, into use: the command interface is the one
  // that can be written and takes command reports. A command interface newly taken up says so
  // (connected()) and is asked for its firmware; one kept from an earlier listing says nothing. Returns the command interface's use,
  // TUse::None for the data interface.
  TUse TakeUp(THidController& hidCtl, THidDevice* hidDev, int idx);
  // `hidDev` of the wheel base was unplugged: its interfaces go back, and disconnected() says so.
  void Unplugged(THidController& hidCtl, THidDevice* hidDev);
  // The connection monitor's tick: disconnected() while no command interface is plugged in.
  void Monitor(THidController& hidCtl);
  // The system goes to sleep: the command interface goes back to the HID layer and reports are
  // ignored until it wakes up; the enumeration after the resume takes it up again.
  void Suspend(THidController& hidCtl);
  void Resume() { FSleeping = false; }
  bool Sleeping() const { return FSleeping; }

  static constexpr std::chrono::milliseconds ProfileLoadTimeLimit{2000};
  // Tells the wheel base to load profile `slot` and reads its records back; without a wheel base
  // nothing is asked and no load is under way. The loaded profile is the active one.
  void LoadProfile(TCommandChannel& channel, THidDevice* dev, uint8_t slot);
  // Reads the records a profile holds (wheel base, user effect, telemetry) from profile `slot`;
  // whether all three reads went out.
  bool ReadProfileConfig(TCommandChannel& channel, THidDevice* dev, uint8_t slot);
  // Acknowledges the reply to `requestId` on the command interface.
  void Acknowledge(uint8_t requestId);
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
  // A configuration record came: DeviceRecord(objectType) holds it.
  void configurationArrived(uint8_t objectType);
  void firmwareArrived(const QString& version);
  // A joystick report; `body` is the report as it came (for live telemetry).
  void joystickReport(const brevak::TJoystickReport& report, std::span<const uint8_t> body);
  // A live-statistics report, which answers no request.
  void statisticsArrived(uint8_t objectType, std::span<const uint8_t> payload);
  // A reply to a pending read, after the record signals and before it is acknowledged.
  void replyArrived(uint8_t objectType, std::span<const uint8_t> payload);
  void connected();
  void disconnected();
  // A line for the program's log.
  void log(const QString& line);
  // Every record of the profile being loaded is in: the Base tab is written back now. A load
  // still under way when this returns ends without a status message.
  void profileLoaded();
  // A load ended, complete or not: the wheel base takes other requests again.
  void profileLoadEnded();
  void status(const QString& message);

 private:
  // The replies still owed to the wheel base's reads will not come: it is gone, or the profile load
  // that waited for them has ended.
  void ForgetReads();
  // A write whose record is the wheel base's once it went out, nothing of it pending any more.
  bool Apply(uint8_t objectType, std::span<const uint8_t> record);
  // A write carrying the wheel base's own values for the pending fields, which stay pending.
  bool WriteBack(uint8_t objectType, std::span<const uint8_t> record);

  std::map<uint8_t, std::vector<uint8_t>> FDevice;
  std::map<uint8_t, std::set<std::string, std::less<>>> FPending;
  std::map<uint8_t, std::set<std::string, std::less<>>> FEdited;  // pending fields set by hand
  QString FFirmware = QStringLiteral("0.0.0.0");
  QString FActiveEntry;
  uint8_t FActiveSlot = 0;  // none loaded or saved yet
  THidDevice* FCommand = nullptr;
  THidDevice* FData = nullptr;
  TNameValueList FProfileLoading;
  // By request id: the count of reads of it sent when the profile's own read went out. A load's
  // record is in once as many replies were acknowledged.
  std::map<uint8_t, uint64_t> FLoadTickets;
  QTimer FProfileLoadTimeout{this};  // single shot, started by each profile load
  TCommandChannel* FChannel = nullptr;
  std::function<uint8_t()> FProfileSlot;
  bool FSleeping = false;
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
