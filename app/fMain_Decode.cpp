// Turning the wheel base's input reports into the state of the window: the joystick axes, the
// replies to the configuration reads (shown through the records' field tables), and their
// acknowledgement.

#include <optional>
#include <span>

#include "app/fMain.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "links/TWheelBaseLink.h"
#include "protocol/uCatalogue.h"
#include "views/fSettings.h"
#include "app/uConfigFields.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
// The record a configuration reply carries, by object type; 0 for the other types.
size_t ConfigurationRecordSize(uint8_t type) {
  const TObjectRow* row = FindReply(TDeviceRole::WheelBase, type);
  return row && !row->streamed && !row->writeName.empty() ? row->recordSize : 0;
}
}  // namespace

std::function<bool(std::string_view)> TMainForm::PendingFields(uint8_t objectType) const {
  return [link = FWheelBaseLink.get(), objectType](std::string_view field) { return link->IsPending(objectType, field); };
}

void TMainForm::DecodeWheelBaseReport(uint8_t reportID, const QByteArray& data, int offset) {
  if (FSleeping) return;
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(data.constData()),
                                      static_cast<size_t>(data.size()));
  if (reportID == JoystickReportId) {
    const TJoystickReport joystick = TJoystickReport::Decode(body);
    if (TelemetryLiveJoystick(body) && WheelBaseTabShowing()) ShowJoystickReport(joystick);
    WheelAnimationStep(joystick.x);
    return;
  }
  if (reportID != ReplyReportId) return;

  const size_t s = offset == 1 ? 1 : 0;
  const auto type = le::Get<uint8_t>(body, s);
  const auto id = le::Get<uint8_t>(body, s + 1);
  if (id != StatisticsRequestId && !RequestQ().IsSet(QString::number(id))) return;
  // A reply carries the object type its read asked for. One that doesn't is no answer to it (a
  // corrupt report): it is dropped and the read stays pending, so that a profile load can't end
  // without the record it asked for and write the Base tab over the profile.
  if (const TObjectRow* expected = FindWheelBaseRead(id); expected && expected->replyType != type) {
    SetSysLog(QStringLiteral("Reply to request %1 ignored: object type %2 instead of %3").arg(id).arg(type).arg(expected->replyType));
    return;
  }
  const std::span<const uint8_t> payload = body.size() > s + 2 ? body.subspan(s + 2) : std::span<const uint8_t>();
  // A configuration reply cut short is neither shown nor acknowledged: zeros in place of its
  // missing fields would go back to the wheel base with the next Apply, which a profile load runs
  // at once. Its request stays pending for a whole reply.
  if (const size_t size = ConfigurationRecordSize(type); payload.size() < size) {
    SetSysLog(QStringLiteral("Short reply to request %1 ignored (%2 of %3 bytes)").arg(id).arg(payload.size()).arg(size));
    return;
  }

  FWheelBaseLink->TakeReply(type, payload);
  switch (type) {
    case ObjectType::FirmwareVersion: {
      const QString version = FWheelBaseLink->FirmwareVersion();
      SetSysLog(QStringLiteral("FW Version: ") + version);
      FStatusPanels->SetText(FirmwarePanel, version);
      break;
    }
    case ObjectType::JoystickConfig:
      JoystickFields(*uiHardware).Show(TJoystickConfig::Decode(payload), PendingFields(type));
      break;
    case ObjectType::MotorConfig:
      MotorFields(*uiHardware).Show(TMotorConfig::Decode(payload), PendingFields(type));
      // The filters' range follows the frequency the wheel base runs at (as its box shows it),
      // before its filters arrive: a range left from another frequency would cap them, and Apply
      // would write that back.
      LimitFilterCutOffs(IndexToFfbFreq(uiHardware->comboFFBFreq->currentIndex()));
      break;
    case ObjectType::WheelBaseConfig:
      WheelBaseFields(*uiBase).Show(TWheelBaseConfig::Decode(payload), PendingFields(type));
      break;
    case ObjectType::UserEffectConfig:
      UserEffectFields(*uiBase).Show(TUserEffectConfig::Decode(payload), PendingFields(type));
      break;
    case ObjectType::GeneralConfig:
      FFormSettings->ShowGeneralConfig(TGeneralConfig::Decode(payload));
      break;
    default:
      // Telemetry (type 4), the live statistics and unknown types change nothing here.
      break;
  }
  // Live telemetry and its recording take every statistics report.
  const bool live = id != StatisticsRequestId || TelemetryLiveStatistics(type, payload);
  if (live && WheelBaseTabShowing()) ShowStatisticsAndLog(type, payload);
  if (id != StatisticsRequestId) SendAck(FWheelBaseLink->Command(), id);
}

}  // namespace brevak
