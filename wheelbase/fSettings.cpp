/*
 * Runs the preferences dialog for the wheel base's general configuration. Each time it is shown it
 * asks the current wheel base for that configuration, unless FKeepShownConfig was set, which skips
 * the request once. OK reads the controls, sends them, saves the hardware slot and closes. Escape
 * closes with its own result code. Button and show handlers run through RunGuarded.
 */
#include "wheelbase/fSettings.h"

#include <utility>

#include <QKeyEvent>

#include "app/fMain.h"
#include "app/uDialogs.h"
#include "protocol/uCatalogue.h"
#include "ui_fSettings.h"
#include "wheelbase/uConfigFields.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
// Differs from QDialog::Rejected (0) and Accepted (1), so the caller can tell Escape apart from
// Cancel.
constexpr int EscapeModalResult = 3;
}  // namespace

TFormSettings::TFormSettings(TMainForm& mainForm)
    : QDialog(&mainForm), FMainForm(mainForm), ui(std::make_unique<Ui::TFormSettings>()) {
  ui->setupUi(this);
  setFixedSize(460, 360);
  connect(ui->btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnCancelClick(); }); });
}

TFormSettings::~TFormSettings() = default;

void TFormSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormShow(); });
}

void TFormSettings::FormShow() {
  // std::exchange clears the flag, so only the next show skips the request.
  if (std::exchange(FKeepShownConfig, false)) return;
  FMainForm.Recv(FMainForm.CurrentWheelBase(), WheelBaseObject(ObjectType::GeneralConfig));
}

void TFormSettings::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    // Replaces QDialog's own Escape handling, which would reject.
    done(EscapeModalResult);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormSettings::SendGeneralConfig() {
  // Read throws when a control can't be written, so nothing is sent then.
  const TGeneralConfig c = GeneralFields(*ui).Read();
  FMainForm.Send(FMainForm.CurrentWheelBase(), WheelBaseObject(ObjectType::GeneralConfig), c.Encode());
}

void TFormSettings::btnOKClick() {
  // The send and the save run inside one compound action; accept() is reached only if neither
  // throws.
  const TMainForm::TCompoundAction action(FMainForm);
  SendGeneralConfig();
  FMainForm.Save(FMainForm.CurrentWheelBase(), HardwareSlot);
  accept();
}

void TFormSettings::btnCancelClick() { reject(); }

void TFormSettings::ShowGeneralConfig(const TGeneralConfig& config) {
  GeneralFields(*ui).Show(config);
  FHoldsConfig = true;
}

}  // namespace brevak
