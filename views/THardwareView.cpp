#include "views/THardwareView.h"

#include <QComboBox>

#include "views/uDialogs.h"
#include "links/TWheelBaseLink.h"
#include "protocol/uCatalogue.h"
#include "ui_TabHardware.h"
#include "views/uConfigFields.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {
template <size_t N, class T>
void FillComboFromTable(QComboBox* combo, const std::array<T, N>& table, int selected) {
  combo->clear();
  for (const auto& item : table) combo->addItem(QString::fromUtf8(item.text.data(), qsizetype(item.text.size())));
  combo->setCurrentIndex(selected);
}
}  // namespace

THardwareView::THardwareView(QWidget* page, TViewContext context)
    : TTabView(page), ui(std::make_unique<Ui::TabHardware>()), FContext(std::move(context)) {}

THardwareView::~THardwareView() = default;

void THardwareView::Setup() {
  ui->setupUi(Page());
  FillComboFromTable(ui->pwmMode, PwmModeItems, 1);
  FillComboFromTable(ui->pwmFreq, PwmFreqItems, DefaultPwmFreqIndex);
  FillComboFromTable(ui->comboFFBFreq, FfbFreqItems, DefaultFfbFreqIndex);
  connect(ui->btnHardwareApply, &QPushButton::clicked, this, Guarded(this, &THardwareView::btnHardwareApplyClick));
  connect(ui->btnHardwareSave, &QPushButton::clicked, this, Guarded(this, &THardwareView::btnHardwareSaveClick));

  TWheelBaseLink& link = FContext.wheelBase;
  JoystickFields(*ui).WatchUser([&link](std::string_view field) { link.MarkEdited(ObjectType::JoystickConfig, field); });
  MotorFields(*ui).WatchUser([&link](std::string_view field) { link.MarkEdited(ObjectType::MotorConfig, field); });
  connect(&link, &TWheelBaseLink::configurationArrived, this, &THardwareView::ShowRecord);
  // What the wheel base reported before the tab was built.
  for (uint8_t type : {ObjectType::JoystickConfig, ObjectType::MotorConfig})
    if (link.Knows(type)) ShowRecord(type);
}

void THardwareView::ShowRecord(uint8_t objectType) {
  const TWheelBaseLink& link = FContext.wheelBase;
  const auto pending = [&link, objectType](std::string_view field) { return link.IsPending(objectType, field); };
  if (objectType == ObjectType::JoystickConfig) {
    JoystickFields(*ui).Show(TJoystickConfig::Decode(*link.DeviceRecord(objectType)), pending);
  } else if (objectType == ObjectType::MotorConfig) {
    MotorFields(*ui).Show(TMotorConfig::Decode(*link.DeviceRecord(objectType)), pending);
    // The filters' range follows the frequency the wheel base runs at (as its box shows it),
    // before its filters arrive: a range left from another frequency would cap them, and Apply
    // would write that back.
    emit ffbFreqShown(FfbFreq());
  }
}

void THardwareView::KeepLayout() {
  if (!Built()) return;
  for (QWidget* box : {static_cast<QWidget*>(ui->chkReverseEncoder), static_cast<QWidget*>(ui->chkUseZ),
                       static_cast<QWidget*>(ui->chkAbsEncoder)})
    box->setFixedWidth(300);
}

uint16_t THardwareView::FfbFreq() const {
  if (Built()) return IndexToFfbFreq(ui->comboFFBFreq->currentIndex());
  // Not built yet: the box will show what the wheel base reported, as its items have it.
  const std::optional<std::vector<uint8_t>> motor = FContext.wheelBase.DeviceRecord(ObjectType::MotorConfig);
  return IndexToFfbFreq(motor ? FfbFreqToIndex(TMotorConfig::Decode(*motor).ffbFreq) : DefaultFfbFreqIndex);
}

// Both records are read from their controls before either goes out: a field that can't be
// written (text that is no number) stops the whole action with nothing sent.
void THardwareView::btnHardwareApplyClick() {
  FContext.wheelBase.ApplyHardware(JoystickFields(*ui).Read(), MotorFields(*ui).Read());
}

void THardwareView::btnHardwareSaveClick() {
  FContext.wheelBase.SaveHardware(JoystickFields(*ui).Read(), MotorFields(*ui).Read());
}

void THardwareView::ReadSettings() {
  TWheelBaseLink& link = FContext.wheelBase;
  if (link.HasPending(ObjectType::JoystickConfig) || link.HasPending(ObjectType::MotorConfig)) return;
  link.Read(ObjectType::JoystickConfig);
  link.Read(ObjectType::MotorConfig);
}

}  // namespace brevak
