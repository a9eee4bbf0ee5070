// Telling the user when a wheel base or shifter is there but may not be opened, and the window
// that shows how to allow it.

#include "views/fDeviceAccess.h"
#include "app/fMain.h"
#include "device/uDeviceAccess.h"
#include "device/uHidController.h"
#include "log/uLogTime.h"
#include "protocol/uCatalogue.h"

namespace brevak {

void TMainForm::ReportDeviceAccess(THidDevice* hidDev) {
  if (!hidDev || hidDev->HasReadWriteAccess() || hidDev->Attributes().VendorID != VendorId) return;
  QString message;
  // Only the wheel base's command interface needs writing; its other interface just reports.
  if (hidDev->Attributes().ProductID == WheelBaseProductId && hidDev->Caps().OutputReportByteLength == CommandReportSize)
    message = QStringLiteral("Wheel base found, but this user may not open it");
  else if (hidDev->Attributes().ProductID == ShifterProductId)
    message = QStringLiteral("Shifter found, but this user may not open it");
  else
    return;
  // The status bar and the log, one line each.
  FStatusPanels->SetText(StatusPanel, LogTimePrefix() + message);
  SetSysLog(message);
  SetSysLog(QStringLiteral("Help > Device access… shows how to allow it."));
}

void TMainForm::DeviceAccess1Click() {
  std::function<QString()> emulatedReport;
  if (FDemo)
    emulatedReport = [this] {
      std::vector<THidDeviceInfo> devices;
      for (const THidController::TListedInterface& listed : FHIDCtl->Listed())
        if (listed.info.vendorId == VendorId) devices.push_back(listed.info);
      return EmulatedDeviceAccessReport(devices);
    };
  TFormDeviceAccess form(this, std::move(emulatedReport));
  form.exec();
}

}  // namespace brevak
