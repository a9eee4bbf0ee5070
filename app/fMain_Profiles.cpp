// The Base and Hardware tabs' handlers under their window names: each is its view's. The profile
// load's marks, the wheel base link's and the shifter's, are read here too.

#include "app/fMain.h"
#include "ui_TabBase.h"
#include "views/controls/TImage32.h"
#include "device/uHidController.h"
#include "links/TShifterLink.h"
#include "links/TWheelBaseLink.h"
#include "ui_fMain.h"
#include "views/TBaseView.h"
#include "views/THardwareView.h"

namespace brevak {

// The Base tab's handlers go to its view unchanged.
void TMainForm::btnApplyClick() { FBaseView->btnApplyClick(); }
void TMainForm::btnCalibrateClick() { FBaseView->btnCalibrateClick(); }
void TMainForm::btnCenterizeClick() { FBaseView->btnCenterizeClick(); }
// This slot is the profile the object reads and writes in the command layer carry.
uint8_t TMainForm::SelectedProfileSlot() const { return FBaseView->SelectedProfileSlot(); }
void TMainForm::ReadBaseSettings() { FBaseView->ReadSettings(); }
void TMainForm::LimitFilterCutOffs(uint16_t ffbFreq) { FBaseView->LimitFilterCutOffs(ffbFreq); }
void TMainForm::RotateWheelImage(const TImage32& Source, float Alpha) { FBaseView->RotateWheelImage(Source, Alpha); }
void TMainForm::TabBaseShow() { FBaseView->Shown(); }

// Steps that arrive while another tab shows are dropped, so the wheel image only turns on the Base
// tab.
void TMainForm::WheelAnimationStep(int32_t x) {
  if (ui->PageControl->currentWidget() == ui->TabBase) FBaseView->WheelAnimationStep(x);
}

void TMainForm::btnHardwareApplyClick() { FHardwareView->btnHardwareApplyClick(); }
void TMainForm::btnHardwareSaveClick() { FHardwareView->btnHardwareSaveClick(); }
void TMainForm::ReadHardwareSettings() { FHardwareView->ReadSettings(); }
void TMainForm::TabHardwareShow() { FHardwareView->Shown(); }

// The wheel base link decides what a profile load that timed out ends in.
void TMainForm::ProfileLoadTimeoutTimer() { FWheelBaseLink->ProfileLoadTimeoutTimer(); }

// Once the window is closing the link is not told; HIDCtlDeviceUnplug returns early in the same
// case.
void TMainForm::ProfileLoadingDeviceUnplug(THidDevice* hidDev) {
  if (!FClosing) FWheelBaseLink->DeviceUnplugged(hidDev);
}

// The wheel base link's marks are copied, and the shifter's loading mark is added only when it
// holds a value, so an empty one adds no entry.
TNameValueList TMainForm::ProfileLoading() const {
  TNameValueList marks = FWheelBaseLink->ProfileLoadMarks();
  if (const QString shifter = FShifterLink->Marks().Value(ShifterLoadingKey); !shifter.isEmpty())
    marks.SetValue(ShifterLoadingKey, shifter);
  return marks;
}

}  // namespace brevak
