#include "views/TBaseView.h"

#include <cmath>
#include <utility>

#include <QEvent>
#include <QGroupBox>

#include "views/controls/TImage32.h"
#include "views/controls/TTrackBar.h"
#include "views/uDialogs.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "profiles/uProfileService.h"
#include "protocol/uCatalogue.h"
#include "settings/uMarlConfigFile.h"
#include "ui_TabBase.h"
#include "views/uConfigFields.h"
#include "wheelbase/uWheelRotation.h"

namespace brevak {

namespace {
constexpr int AngleStep = 90;
constexpr std::string_view SteeringAngle = "steeringAngle";  // the field the angle's box and buttons change
// The maker's donation page (a placeholder until the maker gives its address).
const QString DonationPageAddress = QStringLiteral("https://brevak.example/donate");

// A user effect's two track bars are usable while its group's check box is ticked; they keep their
// positions either way.
void EnableWithGroup(const QGroupBox* group, QWidget* force, QWidget* gain) {
  force->setEnabled(group->isChecked());
  gain->setEnabled(group->isChecked());
}

// The outermost rows and columns of a wheel picture are made fully transparent, colour kept.
void ClearBorderAlpha(QImage& image) {
  const int w = image.width(), h = image.height();
  auto clear = [&](int x, int y) { image.setPixel(x, y, image.pixel(x, y) & 0x00FFFFFFu); };
  for (int x = 0; x < w; ++x) {
    clear(x, 0);
    clear(x, h - 1);
  }
  for (int y = 0; y < h; ++y) {
    clear(0, y);
    clear(w - 1, y);
  }
}
}  // namespace

void TBaseView::donateMeClick() {
  if (OpenWebPage(DonationPageAddress)) return;
  // No browser here (a bare window manager, a kiosk): the address is shown to be copied instead.
  ShowMessage(ui->donateMe->window(), TMessageKind::Information, QStringLiteral("Donate"),
              QStringLiteral("No web browser could be opened. To donate, open this address in a browser:\n\n") +
                  DonationPageAddress);
}

TBaseView::TBaseView(QWidget* page, TViewContext context)
    : TTabView(page), ui(std::make_unique<Ui::TabBase>()), FContext(std::move(context)) {
  const std::pair<QTimer*, const char*> timers[] = {{&IncAngle, "IncAngle"}, {&DecAngle, "DecAngle"}};
  for (const auto& [timer, name] : timers) {
    timer->setParent(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(100);
  }
  FWheelFrame.setSingleShot(true);
  FWheelFrame.setInterval(16);
}

TBaseView::~TBaseView() = default;

void TBaseView::Setup() {
  ui->setupUi(Page());
  ui->InfoText->setActive(true);
  QImage wheelSurface(ui->SrcDark->bitmap().size(), QImage::Format_ARGB32);
  wheelSurface.fill(Qt::transparent);
  ui->DstImg->setBitmap(wheelSurface);
  ClearBorderAlpha(ui->SrcDark->bitmap());  // the drawing surface starts transparent already
  ui->chkAnimate->setChecked(FContext.settings.ReadBool(QStringLiteral("General"), QStringLiteral("AnimatedWheel"), false));

  connect(ui->btnApply, &QPushButton::clicked, this, Guarded([this] { btnApplyClick(); }));
  connect(ui->btnLoadProfile, &QPushButton::clicked, this, Guarded([this] { btnLoadProfileClick(); }));
  connect(ui->btnSaveProfile, &QPushButton::clicked, this, Guarded([this] { btnSaveProfileClick(); }));
  connect(ui->btnCalibrate, &QPushButton::clicked, this, Guarded([this] { btnCalibrateClick(); }));
  connect(ui->btnCenterize, &QPushButton::clicked, this, Guarded([this] { btnCenterizeClick(); }));
  connect(ui->btnIncWheel, &QPushButton::clicked, this, Guarded([this] { StepAngle(AngleStep); }));
  connect(ui->btnDecWheel, &QPushButton::clicked, this, Guarded([this] { StepAngle(-AngleStep); }));
  ui->btnIncWheel->installEventFilter(this);
  ui->btnDecWheel->installEventFilter(this);
  connect(&IncAngle, &QTimer::timeout, this, Guarded([this] { StepAngle(AngleStep); }));
  connect(&DecAngle, &QTimer::timeout, this, Guarded([this] { StepAngle(-AngleStep); }));
  connect(ui->sMaxAngle, &QSlider::valueChanged, this, Guarded([this] { ui->AngleInput->setValue(ui->sMaxAngle->value()); }));
  connect(ui->AngleInput, &QDoubleSpinBox::valueChanged, this, Guarded([this] {
            const int angle = static_cast<int>(std::trunc(ui->AngleInput->value()));
            // The box only follows the track bar, unless the user typed or stepped another angle.
            if (angle != ui->sMaxAngle->value()) FContext.wheelBase.MarkEdited(ObjectType::WheelBaseConfig, SteeringAngle);
            ui->sMaxAngle->setValue(angle);
          }));
  const std::tuple<QGroupBox*, QWidget*, QWidget*> groups[] = {
      {ui->GroupUserDamper, ui->userDamperForce, ui->userDamperGain},
      {ui->GroupUserFriction, ui->userFrictionForce, ui->userFrictionGain},
      {ui->GroupUserInertia, ui->userInertiaForce, ui->userInertiaGain},
      {ui->GroupUserSpring, ui->userSpringForce, ui->userSpringGain}};
  for (const auto& [group, force, gain] : groups)
    connect(group, &QGroupBox::toggled, this,
            Guarded([group = group, force = force, gain = gain] { EnableWithGroup(group, force, gain); }));
  // The two check boxes the collapsed panel lay over are drawn again.
  connect(ui->gameEffectPanel, &TRollOutPanel::afterCollapse, this, Guarded([this] {
            ui->chkEnableTelemetry->update();
            ui->chkReverseForce->update();
          }));
  connect(ui->donateMe, &TImage32::clicked, this, Guarded([this] { donateMeClick(); }));
  connect(ui->chkAnimate, &QCheckBox::clicked, this, Guarded([this] {
            FContext.settings.WriteBool(QStringLiteral("General"), QStringLiteral("AnimatedWheel"), ui->chkAnimate->isChecked());
          }));
  connect(&FWheelFrame, &QTimer::timeout, this, Guarded([this] { WheelFrameTimer(); }));

  // The roll-out lies at the top of the middle column: Tab reaches it after the left column and
  // before what lies under it, its own controls right after its header.
  QWidget* previous = ui->sOverall->previousInFocusChain();
  for (QWidget* control : ui->gameEffectPanel->findChildren<QWidget*>())
    if (control->focusPolicy() & Qt::TabFocus) {
      QWidget::setTabOrder(previous, control);
      previous = control;
    }

  TWheelBaseLink& link = FContext.wheelBase;
  WheelBaseFields(*ui).WatchUser([&link](std::string_view field) { link.MarkEdited(ObjectType::WheelBaseConfig, field); });
  UserEffectFields(*ui).WatchUser([&link](std::string_view field) { link.MarkEdited(ObjectType::UserEffectConfig, field); });
  connect(&link, &TWheelBaseLink::configurationArrived, this, &TBaseView::ShowRecord);
  connect(&link, &TWheelBaseLink::profileLoaded, this, &TBaseView::ProfileLoaded);
  // What the wheel base reported before the tab was built.
  for (uint8_t type : {ObjectType::WheelBaseConfig, ObjectType::UserEffectConfig})
    if (link.Knows(type)) ShowRecord(type);
}

void TBaseView::ShowRecord(uint8_t objectType) {
  const TWheelBaseLink& link = FContext.wheelBase;
  const auto pending = [&link, objectType](std::string_view field) { return link.IsPending(objectType, field); };
  if (objectType == ObjectType::WheelBaseConfig)
    WheelBaseFields(*ui).Show(TWheelBaseConfig::Decode(*link.DeviceRecord(objectType)), pending);
  else if (objectType == ObjectType::UserEffectConfig)
    UserEffectFields(*ui).Show(TUserEffectConfig::Decode(*link.DeviceRecord(objectType)), pending);
}

uint8_t TBaseView::SelectedProfileSlot() const { return static_cast<uint8_t>(ui->cProfiles->currentIndex() + 6); }

// Both records of an Apply are read from their controls before either goes out: a field that
// can't be written (text that is no number) stops the whole action with nothing sent.
void TBaseView::btnApplyClick() { FContext.wheelBase.ApplyBase(WheelBaseFields(*ui).Read(), UserEffectFields(*ui).Read()); }

void TBaseView::UseProfiles(TProfileService& profiles) { FProfiles = &profiles; }

void TBaseView::btnLoadProfileClick() { FProfiles->LoadProfile(ui->cProfiles->currentIndex() + 1); }

// Both records are read from their controls before anything goes out, as Apply reads them.
void TBaseView::btnSaveProfileClick() {
  FProfiles->SaveProfile(ui->cProfiles->currentIndex() + 1, WheelBaseFields(*ui).Read(), UserEffectFields(*ui).Read());
}

void TBaseView::btnCalibrateClick() { FContext.wheelBase.SendCommand(TOperation::Calibrate, QStringLiteral("Calibrate")); }

void TBaseView::btnCenterizeClick() { FContext.wheelBase.SendCommand(TOperation::Centre, QStringLiteral("Centerize")); }

// A profile load under way reads the settings itself, and what an imported profile brought stays
// in the controls until the user applies it.
void TBaseView::ReadSettings() {
  TWheelBaseLink& link = FContext.wheelBase;
  if (link.ProfileLoading() || link.HasPending(ObjectType::WheelBaseConfig) || link.HasPending(ObjectType::UserEffectConfig))
    return;
  link.ReadProfileConfig(FContext.channel, link.Command(), SelectedProfileSlot());
}

// The load ends with the tab written back in the form the device reported it. A field that can't
// be written ends it all the same, with nothing sent.
void TBaseView::ProfileLoaded() {
  try {
    FContext.wheelBase.WriteBackProfile(WheelBaseFields(*ui).Read(), UserEffectFields(*ui).Read());
  } catch (const std::exception& e) {
    FContext.wheelBase.EndProfileLoad(QStringLiteral("Profile load ended without writing the profile back"));
    FContext.log(QString::fromUtf8(e.what()));
  }
}

void TBaseView::LimitFilterCutOffs(uint16_t ffbFreq) {
  // A filter's cut-off can't go beyond half the force-feedback frequency.
  for (TTrackBar* filter : {ui->sOverallFilter, ui->sDamperFilter, ui->sInertiaFilter, ui->sFrictionFilter})
    filter->setMaximum(ffbFreq >> 1);
}

// The "+" and "-" buttons: the user's change of the steering angle.
void TBaseView::StepAngle(int step) {
  ui->sMaxAngle->setValue(ui->sMaxAngle->value() + step);
  FContext.wheelBase.MarkEdited(ObjectType::WheelBaseConfig, SteeringAngle);
}

bool TBaseView::eventFilter(QObject* watched, QEvent* event) {
  // Holding "+" or "-" with any mouse button repeats the step every 100 ms until it is let go.
  // A button hidden while held never sees its release: the repeat ends with it.
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::Hide) {
    QTimer* repeat = watched == ui->btnIncWheel ? &IncAngle : watched == ui->btnDecWheel ? &DecAngle : nullptr;
    if (repeat && type == QEvent::MouseButtonPress)
      repeat->start();
    else if (repeat)
      repeat->stop();
  }
  return TTabView::eventFilter(watched, event);
}

void TBaseView::RotateWheelImage(const TImage32& Source, float Alpha) {
  RotateImage(Source.bitmap(), ui->DstImg->bitmap(), Alpha);
  ui->DstImg->update();
}

void TBaseView::WheelAnimationStep(int32_t x) {
  if (!ui->chkAnimate->isChecked()) return;
  const int32_t angle = WheelAngle(x, ui->sMaxAngle->value());
  // Joystick reports come many times a second; the picture changes only with a whole degree, and
  // is drawn at most once a frame, at the newest angle.
  if (angle == FPrevWheelPos) return;
  FPrevWheelPos = angle;
  DrawWheelSoon();
}

void TBaseView::DrawWheelSoon() {
  if (!Page()->isVisible()) {
    FWheelDue = true;
    return;
  }
  if (!FWheelFrame.isActive()) FWheelFrame.start();
}

void TBaseView::WindowShown() {
  if (std::exchange(FWheelDue, false)) DrawWheelSoon();
}

void TBaseView::WheelFrameTimer() {
  switch (FContext.settings.ReadInteger(QStringLiteral("Themes"), QStringLiteral("Active"), 0)) {
    case 0:
      RotateWheelImage(*ui->SrcDark, float(FPrevWheelPos));
      break;
    case 1:
      RotateWheelImage(*ui->SrcWhite, float(FPrevWheelPos));
      break;
    default:  // a theme without a picture: the angle is kept all the same
      break;
  }
}

}  // namespace brevak
