// What the window makes of the wheel base's input reports: the link checks, takes and acknowledges
// them, and the window shows what it heard (the records through their field tables, the joystick
// axes and the statistics on the Debug tab, the turning wheel).

#include <span>

#include "app/fMain.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "links/TWheelBaseLink.h"
#include "protocol/uCatalogue.h"
#include "app/fSettings.h"
#include "app/uConfigFields.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

std::function<bool(std::string_view)> TMainForm::PendingFields(uint8_t objectType) const {
  return [link = FWheelBaseLink.get(), objectType](std::string_view field) { return link->IsPending(objectType, field); };
}

void TMainForm::DecodeWheelBaseReport(uint8_t reportID, const QByteArray& data, int offset) {
  FWheelBaseLink->TakeReport(reportID, std::span(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())),
                             offset);
}

void TMainForm::ShowConfiguration(uint8_t objectType) {
  const std::vector<uint8_t> payload = *FWheelBaseLink->DeviceRecord(objectType);
  switch (objectType) {
    case ObjectType::JoystickConfig:
      JoystickFields(*uiHardware).Show(TJoystickConfig::Decode(payload), PendingFields(objectType));
      break;
    case ObjectType::MotorConfig:
      MotorFields(*uiHardware).Show(TMotorConfig::Decode(payload), PendingFields(objectType));
      // The filters' range follows the frequency the wheel base runs at (as its box shows it),
      // before its filters arrive: a range left from another frequency would cap them, and Apply
      // would write that back.
      LimitFilterCutOffs(IndexToFfbFreq(uiHardware->comboFFBFreq->currentIndex()));
      break;
    case ObjectType::WheelBaseConfig:
      WheelBaseFields(*uiBase).Show(TWheelBaseConfig::Decode(payload), PendingFields(objectType));
      break;
    case ObjectType::UserEffectConfig:
      UserEffectFields(*uiBase).Show(TUserEffectConfig::Decode(payload), PendingFields(objectType));
      break;
    case ObjectType::GeneralConfig:
      FFormSettings->ShowGeneralConfig(TGeneralConfig::Decode(payload));
      break;
    default:
      // Telemetry (type 4) changes nothing here.
      break;
  }
}

}  // namespace brevak
