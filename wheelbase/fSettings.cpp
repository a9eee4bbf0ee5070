#include "wheelbase/fSettings.h"

#include <QKeyEvent>

#include "app/fMain.h"
#include "app/uDialogs.h"
#include "ui_fSettings.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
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
  FMainForm.Recv(FMainForm.CurrentWheelBase(), FMainForm.SelectedProfileSlot(), ObjectType::GeneralConfig, 3, GeneralConfigRequestId,
                 QStringLiteral("LoadGeneralConfig"));
}

void TFormSettings::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    done(EscapeModalResult);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormSettings::SendGeneralConfig() {
  TGeneralConfig c{};
  c.forceMultiplier = static_cast<float>(ui->forceMultiplier->value());
  c.enableEncoderPosFix = ui->chkEnableEncoderPosFix->isChecked();
  c.enableDebug = ui->chkEnableDebug->isChecked();
  // The write names the object by its index (5) alone; its type byte stays zero.
  FMainForm.Send(FMainForm.CurrentWheelBase(),
                 MakeWritePacket(FMainForm.SelectedProfileSlot(), TOperation::Write, 0, 5, c.Encode()),
                 QStringLiteral("GeneralConfig"));
}

void TFormSettings::btnOKClick() {
  SendGeneralConfig();
  FMainForm.Save(FMainForm.CurrentWheelBase(), HardwareSlot);
  accept();
}

void TFormSettings::btnCancelClick() { reject(); }

void TFormSettings::ShowGeneralConfig(const TGeneralConfig& config) {
  ui->forceMultiplier->setValue(config.forceMultiplier);
  ui->chkEnableEncoderPosFix->setChecked(config.enableEncoderPosFix);
  ui->chkEnableDebug->setChecked(config.enableDebug);
}

}  // namespace brevak
