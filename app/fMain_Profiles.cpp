// The five profiles kept by the wheel base: loading one (a short conversation that ends with the
// Base tab written back), saving one, and remembering which one is active.

#include <stdexcept>

#include <QComboBox>
#include <QPushButton>

#include "app/fMain.h"
#include "device/uHidController.h"
#include "links/TWheelBaseLink.h"
#include "settings/uMarlConfigFile.h"
#include "ui_TabBase.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
constexpr int ProfileCount = 5;
}  // namespace

void TMainForm::LoadProfileConfig() {
  FWheelBaseLink->ReadProfileConfig(*FChannel, FWheelBaseLink->Command(), SelectedProfileSlot());
}

void TMainForm::btnLoadProfileClick() {
  FWheelBaseLink->LoadProfile(*FChannel, FWheelBaseLink->Command(), SelectedProfileSlot());
  StoreActiveProfile();
}

void TMainForm::btnSaveProfileClick() {
  const TCompoundAction action(*this);
  btnApplyClick();
  FWheelBaseLink->Save(SelectedProfileSlot());
  StoreActiveProfile();
}

void TMainForm::StoreActiveProfile() {
  FMarlConfig->WriteInteger(QStringLiteral("Profiles"), QStringLiteral("ActiveProfile"),
                            uiBase->cProfiles->currentIndex());
}

int TMainForm::ReadActiveProfile() {
  // A stored index that names no profile selects the first one rather than addressing a slot
  // that holds no profile.
  const int index = FMarlConfig->ReadInteger(QStringLiteral("Profiles"), QStringLiteral("ActiveProfile"), 0);
  return index >= 0 && index < ProfileCount ? index : 0;
}

// The load ends with the Base tab written back in the form the device reported it. A field that
// can't be written ends it all the same, with nothing sent.
void TMainForm::ProfileLoaded() {
  try {
    WriteBackLoadedProfile();
  } catch (const std::exception& e) {
    FWheelBaseLink->EndProfileLoad(QStringLiteral("Profile load ended without writing the profile back"));
    SetSysLog(QString::fromUtf8(e.what()));
  }
}

void TMainForm::ProfileLoadTimeoutTimer() { FWheelBaseLink->ProfileLoadTimeoutTimer(); }

void TMainForm::ProfileLoadingDeviceUnplug(THidDevice* hidDev) {
  if (!FClosing) FWheelBaseLink->DeviceUnplugged(hidDev);
}

TNameValueList TMainForm::ProfileLoading() const {
  TNameValueList marks = FWheelBaseLink->ProfileLoadMarks();
  if (const QString shifter = FShifterMarks.Value(ShifterLoadingKey); !shifter.isEmpty())
    marks.SetValue(ShifterLoadingKey, shifter);
  return marks;
}

}  // namespace brevak
