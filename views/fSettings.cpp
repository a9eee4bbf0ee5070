/*
 * Runs the Preferences dialog over the wheel base's general configuration. When shown, it asks the
 * wheel base for its general record, unless a profile has already set every field. The user-change
 * signals of the fields mark edits on the link. OK sends the fields and saves them to the hardware
 * slot within one compound action; any other way of closing drops the edits and shows the device's
 * record again.
 */
#include "views/fSettings.h"

#include <utility>

#include <QKeyEvent>

#include "views/uDialogs.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"
#include "ui_fSettings.h"
#include "views/uConfigFields.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
// Escape closes with this result rather than Rejected; the finished handler treats it like Cancel,
// as it does any result but Accepted.
constexpr int EscapeModalResult = 3;
}  // namespace

TFormSettings::TFormSettings(QWidget* parent, const TViewContext& context)
    : QDialog(parent), FContext(context), ui(std::make_unique<Ui::TFormSettings>()) {
  ui->setupUi(this);
  setFixedSize(460, 360);
  connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TFormSettings::btnOKClick));
  connect(ui->btnCancel, &QPushButton::clicked, this, Guarded(this, &TFormSettings::btnCancelClick));
  // Only user actions mark a field as edited, because each binding watches a signal that the
  // program's own updates to the controls do not send.
  GeneralFields(*ui).WatchUser(
      [&link = FContext.wheelBase](std::string_view field) { link.MarkEdited(ObjectType::GeneralConfig, field); });
  // Closed without OK (Cancel, Escape, the title bar's button): what the user changed is dropped,
  // and the fields show the wheel base's values again.
  connect(this, &QDialog::finished, this, [this](int result) {
    if (result == QDialog::Accepted) return;
    TWheelBaseLink& link = FContext.wheelBase;
    link.DropEdits(ObjectType::GeneralConfig);
    // Without a device record, the fields keep what they show.
    if (const auto record = link.DeviceRecord(ObjectType::GeneralConfig))
      ShowGeneralConfig(TGeneralConfig::Decode(*record));
  });
}

TFormSettings::~TFormSettings() = default;

void TFormSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormShow(); });
}

void TFormSettings::FormShow() {
  // A profile file that set every field leaves nothing of the wheel base's to show; otherwise its
  // reply fills the fields the file left out.
  if (FContext.wheelBase.AllPending<TGeneralConfig>(ObjectType::GeneralConfig)) return;
  FContext.channel.Recv(FContext.wheelBase.Command(), WheelBaseObject(ObjectType::GeneralConfig), FContext.profileSlot());
}

void TFormSettings::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    done(EscapeModalResult);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormSettings::SendGeneralConfig() { FContext.wheelBase.ApplyGeneral(GeneralFields(*ui).Read()); }

void TFormSettings::btnOKClick() {
  // The compound action is held across both the apply and the save.
  const TCommandChannel::TCompoundAction action(FContext.channel);
  SendGeneralConfig();
  // Saved to HardwareSlot, while FormShow reads from the context's profile slot.
  FContext.channel.Save(FContext.wheelBase.Command(), HardwareSlot);
  accept();
}

bool TFormSettings::HoldsConfig() const {
  const TWheelBaseLink& link = FContext.wheelBase;
  // True when the link knows the wheel base's record, or when a profile has set fields that are
  // still pending.
  return link.Knows(ObjectType::GeneralConfig) || link.HasPending(ObjectType::GeneralConfig);
}

void TFormSettings::btnCancelClick() { reject(); }

void TFormSettings::ShowGeneralConfig(const TGeneralConfig& config) {
  const TWheelBaseLink& link = FContext.wheelBase;
  GeneralFields(*ui).Show(config, [&link](std::string_view field) { return link.IsPending(ObjectType::GeneralConfig, field); });
}

}  // namespace brevak
