// What the window makes of the wheel base's input reports: the link checks, takes and acknowledges
// them, the Base and Hardware views show their records, and the window shows the rest (the
// Preferences' general configuration; the joystick axes, the statistics and the turning wheel
// through the signal connections of ConnectHandlers).

#include <span>

#include "app/fMain.h"
#include "links/TWheelBaseLink.h"
#include "protocol/uCatalogue.h"
#include "views/fSettings.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

void TMainForm::DecodeWheelBaseReport(uint8_t reportID, const QByteArray& data, int offset) {
  FWheelBaseLink->TakeReport(reportID, std::span(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())),
                             offset);
}

void TMainForm::ShowConfiguration(uint8_t objectType) {
  if (objectType == ObjectType::GeneralConfig)
    FFormSettings->ShowGeneralConfig(TGeneralConfig::Decode(*FWheelBaseLink->DeviceRecord(objectType)));
}

}  // namespace brevak
