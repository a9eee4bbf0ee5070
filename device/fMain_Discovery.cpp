// Finding the wheel base and the shifter among the HID devices, taking them into use, keeping the
// connection lights right and routing every input report to the decoder that reads it.

#include "app/uTrace.h"
#include <QPushButton>
#include <QComboBox>

#include "app/fMain.h"
#include "app/controls/TTrackBar.h"
#include "device/uHidController.h"
#include "ui_TabBase.h"
#include "ui_TabHardware.h"
#include "ui_TabShifter.h"
#include "ui_fMain.h"
#include "wheelbase/uWheelBase.h"



namespace brevak {

namespace {
constexpr uint16_t CommandReportSize = 64;
const QString Connected = QStringLiteral("Connected");
const QString Disconnected = QStringLiteral("Disconnected");

bool IsWheelBase(const THidDevice& dev) {
  return dev.Attributes().VendorID == VendorId && dev.Attributes().ProductID == WheelBaseProductId;
}
bool IsShifter(const THidDevice& dev) {
  return dev.Attributes().VendorID == VendorId && dev.Attributes().ProductID == ShifterProductId;
}
// The wheel base's command interface is the one that can be written and takes 64-byte reports.
bool IsCommandInterface(const THidDevice& dev) {
  return dev.HasReadWriteAccess() && dev.Caps().OutputReportByteLength == CommandReportSize;
}

// Takes the device at `idx` into `current`. A device that `current` already holds stays checked
// out: the requests it was sent a moment ago are answered on that connection, and checking it in
// and out again would drop the replies still on their way.
bool TakeIntoUse(THidController& hidCtl, THidDevice*& current, THidDevice* hidDev, int idx) {
  if (current == hidDev) return true;
  if (current) hidCtl.CheckIn(current);
  return hidCtl.CheckOutByIndex(current, idx);
}

// Every byte as two lower-case hexadecimal digits followed by one blank.
QString HexBytes(const QByteArray& data) {
  return data.isEmpty() ? QString() : QString::fromLatin1(data.toHex(' ')) + QLatin1Char(' ');
}
}  // namespace

void TMainForm::HIDCtlArrival(THidDevice* hidDev) {
  FHIDCtl->Enumerate();
  ReportDeviceAccess(hidDev);  // last, so that the status bar ends on it
}

void TMainForm::HIDCtlDeviceChange() { FHIDCtl->Enumerate(); }

bool TMainForm::HIDCtlEnumerate(THidDevice* hidDev, int idx) {
  if (FSleeping) return true;
  FEnumerating = true;
  qCDebug(lcTrace).noquote() << QString::number(hidDev->Attributes().VendorID) + hidDev->ProductName();
  if (IsWheelBase(*hidDev)) {
    if (IsCommandInterface(*hidDev)) {
      try {
        if (TakeIntoUse(*FHIDCtl, FCurrentWheelBase, hidDev, idx)) {
          SetSysLog(QStringLiteral("Wheel found and connected."));
          // The light and the end of start-up come first: a settings file that can't be written
          // makes the profile load below raise, and that must neither leave a working wheel base
          // shown as disconnected nor make every later enumeration load the profile again.
          FStatusPanels->SetText(WheelBaseLight, Connected);
          RequestFirmware();
          if (FStartup) {
            FStartup = false;
            uiBase->cProfiles->setCurrentIndex(ReadActiveProfile());
            SetSysLog(QStringLiteral("Applying profile configuration"));
            btnLoadProfileClick();
          } else {
            if (!FProfileLoading.IsSet(ProfileLoadingKey)) LoadProfileConfig();
            RequestJoystickConfig();
            RequestMotorConfig();
          }
        }
      } catch (const std::exception& e) {
        SetSysLog(QString::fromUtf8(e.what()));
      }
    } else {
      // The second interface only reports; nothing is ever sent to it.
      TakeIntoUse(*FHIDCtl, FDataDevice, hidDev, idx);
    }
  } else if (IsShifter(*hidDev)) {
    try {
      if (TakeIntoUse(*FHIDCtl, FCurrentShifter, hidDev, idx)) {
        SetSysLog(QStringLiteral("Shifter found and connected."));
        FStatusPanels->SetText(ShifterLight, Connected);
        if (!FProfileLoading.IsSet(ShifterLoadingKey)) {
          LoadShifterConfig();
          FProfileLoading.Mark(ShifterLoadingKey, true);
        }
      }
    } catch (const std::exception& e) {
      SetSysLog(QString::fromUtf8(e.what()));
    }
  }
  FEnumerating = false;
  return true;
}

void TMainForm::HIDCtlDeviceUnplug(THidDevice* hidDev) {
  if (FClosing || FSleeping || !hidDev) return;
  try {
    SetSysLog(QStringLiteral("Removal of ") + hidDev->ProductName());
    if (IsWheelBase(*hidDev)) {
      // The references are returned to the HID layer rather than just forgotten, so that nothing
      // of the vanished device stays open.
      if (FCurrentWheelBase) FHIDCtl->CheckIn(FCurrentWheelBase);
      if (FDataDevice == hidDev) FHIDCtl->CheckIn(FDataDevice);
      FStatusPanels->SetText(WheelBaseLight, Disconnected);
    } else if (IsShifter(*hidDev)) {
      if (FCurrentShifter) FHIDCtl->CheckIn(FCurrentShifter);
      FStatusPanels->SetText(ShifterLight, Disconnected);
      if (uiShifter->btnShifterCalibrate->text() == QLatin1String("Finish")) {
        SetSysLog(QStringLiteral("Shifter calibration canceled."));
        uiShifter->btnShifterCalibrate->click();
      }
    }
  } catch (const std::exception& e) {
    SetSysLog(QString::fromUtf8(e.what()));
  }
}

void TMainForm::DevMonTimer() {
  if (FSleeping) return;
  if (ui->PageControl->currentWidget() == ui->TabBase) {
    // A filter's cut-off can't go beyond half the force-feedback frequency.
    const int maxCutOff = IndexToFfbFreq(uiHardware->comboFFBFreq->currentIndex()) >> 1;
    for (TTrackBar* filter : {uiBase->sOverallFilter, uiBase->sDamperFilter, uiBase->sInertiaFilter,
                              uiBase->sFrictionFilter})
      filter->setMaximum(maxCutOff);
  }
  const bool shifterPresent = FCurrentShifter && FCurrentShifter->IsPluggedIn();
  if (!shifterPresent) {
    FStatusPanels->SetText(ShifterLight, Disconnected);
    if (FCurrentShifter) FHIDCtl->CheckIn(FCurrentShifter);
  } else {
    FStatusPanels->SetText(ShifterLight, Connected);
  }
  for (QWidget* control : {static_cast<QWidget*>(uiShifter->btnShifterCalibrate),
                           static_cast<QWidget*>(uiShifter->btnShifterSave),
                           static_cast<QWidget*>(uiShifter->comboDebugStat),
                           static_cast<QWidget*>(uiShifter->btnFactoryReset),
                           static_cast<QWidget*>(uiShifter->comboInversionMode),
                           static_cast<QWidget*>(uiShifter->ShifterType)})
    control->setEnabled(shifterPresent);
  if (!FCurrentWheelBase || !FCurrentWheelBase->IsPluggedIn()) {
    FStatusPanels->SetText(WheelBaseLight, Disconnected);
    if (FCurrentWheelBase) FHIDCtl->CheckIn(FCurrentWheelBase);
  }
}

void TMainForm::HIDCtlDeviceData(THidDevice* hidDev, quint8 reportID, const QByteArray& data) {
  if (FClosing || FSleeping) return;
  try {
    QWidget* page = ui->PageControl->currentWidget();
    if (IsWheelBase(*hidDev)) {
      if (page != ui->TabBase && page != ui->TabHardware && page != ui->TabDebug) return;
      if (IsCommandInterface(*hidDev)) {
        DecodeWheelBaseReport(reportID, data, 0);
        SetSysLog(HexBytes(data));
      } else {
        // The second interface's reports are replies with one leading byte, whatever their id.
        DecodeWheelBaseReport(ReplyReportId, data, 1);
      }
    } else if (IsShifter(*hidDev)) {
      if (page == ui->TabShifter) DecodeShifterReport(hidDev, reportID, data);
    }
  } catch (const std::exception& e) {
    SetSysLog(QString::fromUtf8(e.what()));
  }
}

}  // namespace brevak
