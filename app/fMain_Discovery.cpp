// Finding the wheel base and the shifter among the HID devices, taking them into use, keeping the
// connection lights right and routing every input report to the decoder that reads it.

#include "app/uTrace.h"
#include <QComboBox>
#include <algorithm>
#include <utility>

#include "app/fMain.h"
#include "profiles/uProfileService.h"
#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "device/uHidController.h"
#include "log/uLogTime.h"
#include "ui_TabBase.h"
#include "views/TBaseView.h"
#include "views/THardwareView.h"
#include "ui_fMain.h"
#include "protocol/uCatalogue.h"
#include "views/TShifterView.h"
#include "wheelbase/uWheelBase.h"



namespace brevak {

namespace {
const QString Connected = QStringLiteral("Connected");
const QString Disconnected = QStringLiteral("Disconnected");

bool Is(const THidDevice& dev, TDeviceRole role) {
  const TDeviceRow* row = FindDevice(dev.Attributes().VendorID, dev.Attributes().ProductID);
  return row && row->role == role;
}
bool IsWheelBase(const THidDevice& dev) { return Is(dev, TDeviceRole::WheelBase); }
bool IsShifter(const THidDevice& dev) { return Is(dev, TDeviceRole::Shifter); }
// Every byte as two lower-case hexadecimal digits followed by one blank.
QString HexBytes(const QByteArray& data) {
  return data.isEmpty() ? QString() : QString::fromLatin1(data.toHex(' ')) + QLatin1Char(' ');
}
}  // namespace

namespace {
// The wheel base's live figures: its joystick reports and the statistics that answer no request.
// The next one replaces them, so they are what may be dropped when the window or the disk falls
// behind; replies to requests never are.
bool IsStreamedReport(uint8_t reportID, const QByteArray& data, int offset) {
  if (reportID == JoystickReportId && offset == 0) return true;
  const qsizetype requestId = offset + 1;
  return (reportID == ReplyReportId || offset > 0) && data.size() > requestId &&
         static_cast<uint8_t>(data[requestId]) == StatisticsRequestId;
}
}  // namespace

bool IsDroppableReport(const THidDevice& hidDev, uint8_t reportID, const QByteArray& data) {
  // Runs on the reader thread: only what the device was listed with is looked at.
  if (!IsWheelBase(hidDev)) return false;
  return IsStreamedReport(reportID, data, hidDev.Caps().OutputReportByteLength == CommandReportSize ? 0 : 1);
}

QString ReportLogLine(const THidDevice& hidDev, uint8_t, const QByteArray& data) {
  // Runs on the reader thread: only what the device was listed with is looked at, and the main
  // thread decides whether the line is written (the command interface's, while a tab of the wheel
  // base shows).
  if (!IsWheelBase(hidDev) || hidDev.Caps().OutputReportByteLength != CommandReportSize) return QString();
  return LogTimePrefix() + HexBytes(data);
}

void TMainForm::HIDCtlArrival(THidDevice* hidDev) {
  FHIDCtl->Enumerate();
  ReportDeviceAccess(hidDev);  // last, so that the status bar ends on it
}

void TMainForm::HIDCtlDeviceChange() {
  FHIDCtl->Enumerate();
  // The first listing tells a new user with nothing plugged in where to look. A wheel base that is
  // listed has been taken into use or named as refused already, and so has a refused shifter,
  // whose message points to the same place and stays.
  if (std::exchange(FDevicesListed, true)) return;
  const auto listed = FHIDCtl->Listed();
  if (std::ranges::none_of(listed, [](const THidController::TListedInterface& i) {
        const TDeviceRow* row = FindDevice(i.info.vendorId, i.info.productId);
        return row && (row->role == TDeviceRole::WheelBase || !i.info.readWriteAccess);
      }))
    SetAppStatus(QStringLiteral("No wheel base found: plug it in, or if it is plugged in, see Help > Device access…"));
}

bool TMainForm::HIDCtlEnumerate(THidDevice* hidDev, int idx) {
  if (Sleeping()) return true;
  FEnumerating = true;
  qCDebug(lcTrace).noquote() << QString::number(hidDev->Attributes().VendorID) + hidDev->ProductName();
  if (IsWheelBase(*hidDev)) {
    try {
      // The light (connected()) and the end of start-up come first: a settings file that can't be
      // written makes the profile load below raise, and that must neither leave a working wheel
      // base shown as disconnected nor make every later enumeration load the profile again.
      // The configuration is read when the interface is newly taken into use, never on a later
      // enumeration (another device plugged in): that would overwrite what the user is editing.
      if (FWheelBaseLink->TakeUp(*FHIDCtl, hidDev, idx) == TUse::New) {
        if (FStartup) {
          // The hardware settings are read on the first connection too (no later enumeration
          // reads them), and before the profile load, which may fail.
          RequestJoystickConfig();
          RequestMotorConfig();
          FStartup = false;
          SetSysLog(QStringLiteral("Applying profile configuration"));
          FProfileService->LoadProfile(ReadActiveProfile(*FMarlConfig) + 1);
        } else {
          ReadBaseSettings();
          ReadHardwareSettings();
        }
      }
    } catch (const std::exception& e) {
      SetSysLog(QString::fromUtf8(e.what()));
    }
  } else if (IsShifter(*hidDev)) {
    try {
      FShifterLink->TakeUp(*FHIDCtl, hidDev, idx);
    } catch (const std::exception& e) {
      SetSysLog(QString::fromUtf8(e.what()));
    }
  }
  FEnumerating = false;
  return true;
}

void TMainForm::HIDCtlDeviceUnplug(THidDevice* hidDev) {
  if (FClosing || Sleeping() || !hidDev) return;
  try {
    SetSysLog(QStringLiteral("Removal of ") + hidDev->ProductName());
    if (IsWheelBase(*hidDev)) {
      FWheelBaseLink->Unplugged(*FHIDCtl, hidDev);
    } else if (IsShifter(*hidDev)) {
      FShifterLink->Gone(*FHIDCtl);
      FStatusPanels->SetText(ShifterLight, Disconnected);
      FShifterView->CancelShifterCalibration();
    }
  } catch (const std::exception& e) {
    SetSysLog(QString::fromUtf8(e.what()));
  }
}

void TMainForm::HIDCtlReportsDropped(quint64 count) {
  SetSysLog(QString::number(count) + QStringLiteral(" streamed reports dropped"));
}

void TMainForm::DevMonTimer() {
  if (Sleeping()) return;
  if (ui->PageControl->currentWidget() == ui->TabBase)
    LimitFilterCutOffs(FHardwareView->FfbFreq());
  const bool shifterPresent = FShifterLink->CheckPresence(*FHIDCtl);
  FStatusPanels->SetText(ShifterLight, shifterPresent ? Connected : Disconnected);
  FShifterView->ConnectionChecked(shifterPresent);
  FWheelBaseLink->Monitor(*FHIDCtl);
}

THidDevice* TMainForm::CurrentWheelBase() const { return FWheelBaseLink->Command(); }

THidDevice* TMainForm::DataDevice() const { return FWheelBaseLink->Data(); }

bool TMainForm::WheelBaseTabShowing() const {
  const QWidget* page = ui->PageControl->currentWidget();
  return page == ui->TabBase || page == ui->TabHardware || page == ui->TabDebug;
}

void TMainForm::HIDCtlDeviceData(THidDevice* hidDev, quint8 reportID, const QByteArray& data, const QString& logLine) {
  if (FClosing || Sleeping()) return;
  try {
    if (IsWheelBase(*hidDev)) {
      // Every report reaches the decoder whatever tab shows: a reply to a pending read is never
      // dropped. What the wheel base's reports show on the Debug tab, its hex lines among them,
      // is written only while a tab of the wheel base shows.
      if (IsCommandInterface(*hidDev)) {
        DecodeWheelBaseReport(reportID, data, 0);
        if (WheelBaseTabShowing() && !logLine.isEmpty()) LogStampedLine(logLine, IsStreamedReport(reportID, data, 0));
      } else {
        // The second interface's reports are replies with one leading byte, whatever their id.
        DecodeWheelBaseReport(ReplyReportId, data, 1);
      }
    } else if (IsShifter(*hidDev)) {
      // Every report reaches the shifter link whatever tab shows: a reply to a pending request is
      // never dropped. The Shifter tab's labels catch up when it shows.
      DecodeShifterReport(hidDev, reportID, data);
    }
  } catch (const std::exception& e) {
    SetSysLog(QString::fromUtf8(e.what()));
  }
}

}  // namespace brevak
