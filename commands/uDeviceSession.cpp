/*
 * Wires a HID controller to the wheel base and shifter links over one shared command channel,
 * outside any window. Each controller event (enumeration, incoming data, unplug) is routed by
 * looking up the device's vendor and product ids in the catalogue and sending it to the link whose
 * role matches. Devices with any other role are ignored. The constructor scans once itself, and
 * the destructor hands both links' devices back while the controller still exists.
 */
#include "commands/uDeviceSession.h"

#include <span>

#include "protocol/uCatalogue.h"
#include "wheelbase/uPacket.h"

namespace brevak {

namespace {
// A device whose ids are not in the catalogue matches no role, so Enumerate, Data and Unplugged
// all pass it by.
bool Is(const THidDevice& dev, TDeviceRole role) {
  const TDeviceRow* row = FindDevice(dev.Attributes().VendorID, dev.Attributes().ProductID);
  return row && row->role == role;
}
std::span<const uint8_t> Bytes(const QByteArray& data) {
  return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}
}  // namespace

TDeviceSession::TDeviceSession(std::unique_ptr<IHidBackend> backend, std::function<void(const QString&)> say,
                               std::function<int()> profile)
    : FProfile(std::move(profile)), FChannel(say, say) {
  // Profile 1..5 becomes slot 6..10 (profile 2 gives 7). FProfile is called each time the slot is
  // asked for, so a later profile change is picked up.
  const auto slot = [this] { return static_cast<uint8_t>(FProfile() + 5); };
  FWheelBase.UseChannel(FChannel, slot);
  FShifter = std::make_unique<TShifterLink>(FChannel, slot);
  QObject::connect(&FWheelBase, &TWheelBaseLink::status, say);
  QObject::connect(&FWheelBase, &TWheelBaseLink::log, say);
  QObject::connect(FShifter.get(), &TShifterLink::logLine, say);
  // Only our own devices are ever opened; the others are just listed.
  FHid = std::make_unique<THidController>(std::move(backend), [](const THidDeviceInfo& info) { return info.vendorId == VendorId; });
  FHid->OnEnumerate = [this](THidDevice* hidDev, int idx) {
    Enumerate(hidDev, idx);
    return true;
  };
  // An arrival or change triggers a full rescan rather than handling just the one device.
  QObject::connect(FHid.get(), &THidController::OnArrival, [this] { FHid->Enumerate(); });
  QObject::connect(FHid.get(), &THidController::OnDeviceChange, [this] { FHid->Enumerate(); });
  QObject::connect(FHid.get(), &THidController::OnDeviceUnplug, [this](THidDevice* hidDev) { Unplugged(hidDev); });
  QObject::connect(FHid.get(), &THidController::OnDeviceData,
                   [this](THidDevice* hidDev, quint8 reportId, const QByteArray& data) { Data(hidDev, reportId, data); });
  QObject::connect(FHid.get(), &THidController::OnError, say);
  FHid->Enumerate();
}

TDeviceSession::~TDeviceSession() {
  // Runs in the body, before FHid is destroyed as a member, so LetGo still has a live controller.
  FWheelBase.LetGo(*FHid);
  FShifter->LetGo(*FHid);
}

void TDeviceSession::Enumerate(THidDevice* hidDev, int idx) {
  if (Is(*hidDev, TDeviceRole::WheelBase))
    FWheelBase.TakeUp(*FHid, hidDev, idx);
  else if (Is(*hidDev, TDeviceRole::Shifter))
    FShifter->TakeUp(*FHid, hidDev, idx);
}

void TDeviceSession::Data(THidDevice* hidDev, quint8 reportId, const QByteArray& data) {
  if (Is(*hidDev, TDeviceRole::WheelBase)) {
    // The second interface's reports are replies with one leading byte, whatever their id.
    if (IsCommandInterface(*hidDev))
      FWheelBase.TakeReport(reportId, Bytes(data), 0);
    else
      FWheelBase.TakeReport(ReplyReportId, Bytes(data), 1);
  } else if (Is(*hidDev, TDeviceRole::Shifter)) {
    // Shifter reports keep their own id, with no leading byte skipped.
    FShifter->TakeReport(reportId, Bytes(data));
  }
}

void TDeviceSession::Unplugged(THidDevice* hidDev) {
  if (Is(*hidDev, TDeviceRole::WheelBase))
    FWheelBase.Unplugged(*FHid, hidDev);
  else if (Is(*hidDev, TDeviceRole::Shifter))
    FShifter->Gone(*FHid);
}

}  // namespace brevak
