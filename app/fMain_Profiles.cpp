// The five profiles kept by the wheel base: loading one (a short conversation that ends with the
// Base tab written back), saving one, and remembering which one is active.

#include <stdexcept>

#include <QComboBox>
#include <QPushButton>

#include "app/fMain.h"
#include "device/uHidController.h"
#include "settings/uMarlConfigFile.h"
#include "ui_TabBase.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
const QString WheelBaseMark = QStringLiteral("WheelBase");
const QString UserEffectMark = QStringLiteral("UserEffect");
const QString TelemetryMark = QStringLiteral("Telemetry");
constexpr int ProfileCount = 5;
}  // namespace

void TMainForm::LoadProfileConfig() {
  if (!FCurrentWheelBase) return;
  for (uint8_t type : {ObjectType::WheelBaseConfig, ObjectType::UserEffectConfig, ObjectType::Telemetry})
    Recv(FCurrentWheelBase, WheelBaseObject(type));
  FProfileLoading.Mark(WheelBaseMark, true);
  FProfileLoading.Mark(UserEffectMark, true);
  FProfileLoading.Mark(TelemetryMark, true);
}

void TMainForm::btnLoadProfileClick() {
  Load(FCurrentWheelBase, SelectedProfileSlot());
  // Without a wheel base nothing was asked and nothing will answer: no load is under way, and no
  // later acknowledgement can end one by writing the Base tab over the profile.
  if (FCurrentWheelBase) {
    LoadProfileConfig();
    FProfileLoading.Mark(ProfileLoadingKey, true);
    ProfileLoadTimeout.start();
  }
  StoreActiveProfile();
}

void TMainForm::btnSaveProfileClick() {
  const TCompoundAction action(*this);
  btnApplyClick();
  Save(FCurrentWheelBase, SelectedProfileSlot());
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

void TMainForm::ProfileLoadingAcknowledged(uint8_t id) {
  if (!FProfileLoading.IsSet(ProfileLoadingKey)) return;
  if (id == WheelBaseRequestId) FProfileLoading.Mark(WheelBaseMark, false);
  if (id == UserEffectRequestId) FProfileLoading.Mark(UserEffectMark, false);
  if (id == TelemetryRequestId) FProfileLoading.Mark(TelemetryMark, false);
  if (FProfileLoading.IsCleared(WheelBaseMark) && FProfileLoading.IsCleared(UserEffectMark) &&
      FProfileLoading.IsCleared(TelemetryMark)) {
    // The load ends with the Base tab written back in the form the device reported it. A field
    // that can't be written ends it all the same, with nothing sent.
    try {
      WriteBackLoadedProfile();
    } catch (const std::exception&) {
      EndProfileLoad(QStringLiteral("Profile load ended without writing the profile back"));
      throw;
    }
    EndProfileLoad({});
  }
}

void TMainForm::EndProfileLoad(const QString& status) {
  FProfileLoading.Mark(ProfileLoadingKey, false);
  ProfileLoadTimeout.stop();
  if (!status.isEmpty()) SetAppStatus(status);
}

void TMainForm::ProfileLoadTimeoutTimer() {
  if (FProfileLoading.IsSet(ProfileLoadingKey))
    EndProfileLoad(QStringLiteral("Profile load timed out: the wheel base did not answer"));
}

void TMainForm::ProfileLoadingDeviceUnplug(THidDevice* hidDev) {
  if (FClosing || !hidDev || !FProfileLoading.IsSet(ProfileLoadingKey)) return;
  const THidAttributes attributes = hidDev->Attributes();
  if (attributes.VendorID == VendorId && attributes.ProductID == WheelBaseProductId)
    EndProfileLoad(QStringLiteral("Profile load canceled: the wheel base was removed"));
}

}  // namespace brevak
