// Turning the wheel base's input reports into the state of the window: the joystick axes, the
// replies to the configuration reads (shown through the records' field tables), and their
// acknowledgement.

#include <span>

#include "app/fMain.h"
#include "ui_TabBase.h"
#include "ui_TabDebug.h"
#include "ui_TabHardware.h"
#include "wheelbase/fSettings.h"
#include "wheelbase/uConfigFields.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

void TMainForm::DecodeWheelBaseReport(uint8_t reportID, const QByteArray& data, int offset) {
  // While sleeping, every report is ignored, joystick reports included.
  if (FSleeping) return;
  // The span reads the QByteArray's bytes in place and is valid only while `data` lives.
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(data.constData()),
                                      static_cast<size_t>(data.size()));
  if (reportID == JoystickReportId) {
    const TJoystickReport joystick = TJoystickReport::Decode(body);
    uiDebug->wX->setText(QString::number(joystick.x));
    uiDebug->wY->setText(QString::number(joystick.y));
    uiDebug->wZ->setText(QString::number(joystick.z));
    uiDebug->wRX->setText(QString::number(joystick.rx));
    uiDebug->wRY->setText(QString::number(joystick.ry));
    uiDebug->wRZ->setText(QString::number(joystick.rz));
    return;
  }
  if (reportID != ReplyReportId) return;

  // With offset 1, the body starts with the report id byte, so the type and id fields move one
  // byte on.
  const size_t s = offset == 1 ? 1 : 0;
  const auto type = le::Get<uint8_t>(body, s);
  const auto id = le::Get<uint8_t>(body, s + 1);
  // A reply whose id is not in the request queue is dropped, unless it carries the statistics.
  if (id != StatisticsRequestId && !FRequestQ.IsSet(QString::number(id))) return;
  // The payload is what follows the type and id bytes; it is empty when the body ends there.
  const std::span<const uint8_t> payload = body.size() > s + 2 ? body.subspan(s + 2) : std::span<const uint8_t>();

  switch (type) {
    case ObjectType::FirmwareVersion: {
      const QString version = QString::fromStdString(TFirmwareVersion::Decode(payload).ToString());
      SetSysLog(QStringLiteral("FW Version: ") + version);
      FStatusPanels->SetText(FirmwarePanel, version);
      break;
    }
    case ObjectType::JoystickConfig:
      // Each configuration record is decoded and then written into its controls through its field
      // table.
      JoystickFields(*uiHardware).Show(TJoystickConfig::Decode(payload));
      break;
    case ObjectType::MotorConfig:
      MotorFields(*uiHardware).Show(TMotorConfig::Decode(payload));
      break;
    case ObjectType::WheelBaseConfig:
      WheelBaseFields(*uiBase).Show(TWheelBaseConfig::Decode(payload));
      break;
    case ObjectType::UserEffectConfig:
      UserEffectFields(*uiBase).Show(TUserEffectConfig::Decode(payload));
      break;
    case ObjectType::GeneralConfig:
      // The general configuration goes to the settings form, which shows it.
      FFormSettings->ShowGeneralConfig(TGeneralConfig::Decode(payload));
      break;
    default:
      // Telemetry (type 4), the live statistics and unknown types change nothing here.
      break;
  }
  // Every reply that passed the id check is acknowledged, except statistics replies.
  if (id != StatisticsRequestId) SendAck(FCurrentWheelBase, id);
}

}  // namespace brevak
