#include "links/TShifterLink.h"

#include <utility>

#include "device/uHidController.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uLittleEndian.h"

namespace brevak {

namespace {

// The shifter's objects, by the type its reads ask for.
const TObjectRow& FirmwareObject = ObjectRow(TDeviceRole::Shifter, 0);
const TObjectRow& ConfigObject = ObjectRow(TDeviceRole::Shifter, 1);
const TObjectRow& PositionObject = ObjectRow(TDeviceRole::Shifter, 2);
constexpr int GearModeBit = 10;  // set: H-pattern; also gear 11

}  // namespace

TShifterLink::TShifterLink(TCommandChannel& channel, std::function<uint8_t()> profileSlot, QObject* parent)
    : QObject(parent), FChannel(channel), FProfileSlot(std::move(profileSlot)) {}

// --- the handle ------------------------------------------------------------------------------

TUse TShifterLink::TakeUp(THidController& hidCtl, THidDevice* hidDev, int idx) {
  const TUse use = TakeIntoUse(hidCtl, FDevice, hidDev, idx);
  if (use != TUse::New) return use;  // kept from an earlier listing: nothing new to tell
  emit connected();
  if (!FMarks.IsSet(ShifterLoadingKey)) Refresh();
  return use;
}

void TShifterLink::Gone(THidController& hidCtl) {
  if (FDevice) hidCtl.CheckIn(FDevice);
  FMarks.Mark(ShifterLoadingKey, false);
}

bool TShifterLink::CheckPresence(THidController& hidCtl) {
  if (FDevice && FDevice->IsPluggedIn()) return true;
  if (FDevice) hidCtl.CheckIn(FDevice);
  return false;
}

void TShifterLink::LetGo(THidController& hidCtl) {
  if (FDevice) hidCtl.CheckIn(FDevice);
}

// --- requests and commands -------------------------------------------------------------------

void TShifterLink::LoadConfig() {
  // The two replies are told apart by their kind, so the second request needn't wait for the first
  // reply. Handling pending events in between would run device and timer handlers inside this
  // one, a second enumeration inside the first among them.
  FChannel.Recv(FDevice, FirmwareObject, FProfileSlot());
  FChannel.Recv(FDevice, ConfigObject, FProfileSlot());
  emit reportSelectionEnded();
}

void TShifterLink::Refresh() {
  LoadConfig();
  // Without a shifter nothing was asked for: a mark would keep the next shifter plugged in from
  // being read when it arrives.
  if (FDevice) FMarks.Mark(ShifterLoadingKey, true);
}

bool TShifterLink::SendConfig(const TShifterConfig& config) {
  const bool sent = FChannel.Send(FDevice, ConfigObject, FProfileSlot(), config.Encode());
  if (sent) FConfig = config;
  emit reportSelectionEnded();
  Acknowledge();
  return sent;
}

void TShifterLink::Reload() {
  FChannel.Send(FDevice, MakePacket(0, TOperation::ShifterReload), QStringLiteral("ShifterReload"));
}

void TShifterLink::RequestPosition() { FChannel.Recv(FDevice, PositionObject, FProfileSlot()); }

// The shifter's replies aren't counted against its reads: the position and configuration reads
// share request id 241, and one reply settles all of them.
void TShifterLink::Acknowledge() {
  FChannel.Forget(ShifterRequestId);
  FChannel.SendAck(FDevice, FProfileSlot(), ShifterRequestId);
}

bool TShifterLink::FactoryReset() {
  return FChannel.Send(FDevice, MakePacket(0, TOperation::FactoryReset), QStringLiteral("FactoryReset"));
}

// --- calibration -----------------------------------------------------------------------------

void TShifterLink::StartRecordingRange() {
  FChannel.Send(FDevice, MakePacket(0, TOperation::Calibrate), QStringLiteral("ShifterCalibrate"));
  RequestPosition();
}

void TShifterLink::FinishCalibration() {
  FCalibrating = false;
  FChannel.Send(FDevice, MakePacket(0, TOperation::CalibrationDone), QStringLiteral("ShifterDoneCalibrate"));
  Refresh();
  Acknowledge();  // the report selection is back at none
}

// --- reports ---------------------------------------------------------------------------------

bool TShifterLink::CutShort(uint8_t reportID, size_t have, size_t want) {
  if (have >= want) return false;
  emit logLine(QStringLiteral("Short shifter report %1 ignored (%2 of %3 bytes)").arg(reportID).arg(have).arg(want));
  return true;
}

void TShifterLink::TakeReport(uint8_t reportID, std::span<const uint8_t> body) {
  if (FAsleep) return;
  // A report cut short is ignored: the zeros read in place of its missing bytes would switch the
  // shifter's mode, or fill the controls that Save writes back.
  if (reportID == ShifterGearReportId) {
    if (!CutShort(reportID, body.size(), sizeof(uint16_t))) TakeGears(le::Get<uint16_t>(body, 0));
    return;
  }
  if (reportID != ReplyReportId) return;
  const std::span<const uint8_t> payload = body.size() > 2 ? body.subspan(2) : std::span<const uint8_t>();
  switch (le::Get<uint8_t>(body, 0)) {
    case ShifterReportKind::Position:
      if (CutShort(reportID, payload.size(), TShifterPosReport::Size)) return;
      FPosition = TShifterPosReport::Decode(payload);
      emit positionArrived();
      break;
    case ShifterReportKind::Config:
      if (CutShort(reportID, payload.size(), TShifterConfig::Size)) return;
      TakeConfig(TShifterConfig::Decode(payload));
      break;
    case ShifterReportKind::FirmwareVersion:
      FFirmware = QString::fromStdString(TFirmwareVersion::Decode(payload).ToString());
      emit firmwareArrived(FFirmware);
      break;
    default:
      break;
  }
}

void TShifterLink::TakeConfig(const TShifterConfig& config) {
  FConfig = config;
  emit configurationArrived();
  // The configuration asked for is acknowledged once; an unrequested one is not.
  if (!FMarks.IsSet(ShifterLoadingKey)) return;
  Acknowledge();
  FMarks.Mark(ShifterLoadingKey, false);
  // The acknowledgement ends the shifter's position reports as well, and a calibration can't be
  // finished without them: they are asked for again.
  if (FCalibrating) RequestPosition();
}

void TShifterLink::TakeGears(uint16_t gears) {
  const bool wasHPattern = IsBitSet(FGears, GearModeBit);
  FGears = gears;
  emit gearsArrived();
  // Gear 11's bit is also the mode: when it changes, the shifter reloads and is read again.
  if (IsBitSet(gears, GearModeBit) == wasHPattern) return;
  Reload();
  // The same read as the configuration's, under a name of its own in the status bar.
  FChannel.Recv(FDevice, 0, ConfigObject.type, ConfigObject.readIndex, ConfigObject.requestId,
                QStringLiteral("LoadShifterStat"));
  FMarks.Mark(ShifterLoadingKey, true);
}

}  // namespace brevak
