// The shifter's handler names, as the rest of the program calls them: the shifter link holds the
// conversation with the shifter, the Shifter tab's view its controls.

#include <span>

#include "app/fMain.h"
#include "links/TShifterLink.h"
#include "views/TShifterView.h"

namespace brevak {

void TMainForm::LoadShifterConfig() { FShifterLink->LoadConfig(); }

void TMainForm::DecodeShifterReport(THidDevice*, uint8_t reportID, const QByteArray& data) {
  FShifterLink->TakeReport(reportID, std::span(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())));
}

void TMainForm::TabShifterShow() { FShifterView->Shown(); }

void TMainForm::comboDebugStatChange() { FShifterView->comboDebugStatChange(); }

void TMainForm::ShifterPosTimer() {
  if (!FClosing) FShifterView->ShifterPosTimer();
}

void TMainForm::btnShifterCalibrateClick() { FShifterView->btnShifterCalibrateClick(); }

void TMainForm::btnFactoryResetClick() { FShifterView->btnFactoryResetClick(); }

bool TMainForm::Calibrating() const { return FShifterLink->Calibrating(); }

THidDevice* TMainForm::CurrentShifter() const { return FShifterLink->Device(); }

}  // namespace brevak
