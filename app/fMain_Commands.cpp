// One-shot commands to the devices, and the Base tab's controls that send nothing themselves:
// the steering angle with its number box and repeat buttons, the user-effect groups, the
// "Game Effects" panel and the donation picture.

#include <cmath>

#include <QDesktopServices>
#include <QGroupBox>
#include <QMouseEvent>
#include <QUrl>

#include "app/fMain.h"
#include "links/TWheelBaseLink.h"
#include "app/uDialogs.h"
#include "app/controls/TTrackBar.h"
#include "ui_TabBase.h"

namespace brevak {

namespace {
constexpr int AngleStep = 90;
// The maker's donation page (a placeholder until the maker gives its address).
const QString DonationPageAddress = QStringLiteral("https://brevak.example/donate");

// A user effect's two track bars are usable while its group's check box is ticked; they keep their
// positions either way.
void EnableWithGroup(const QGroupBox* group, QWidget* force, QWidget* gain) {
  force->setEnabled(group->isChecked());
  gain->setEnabled(group->isChecked());
}
}  // namespace

void TMainForm::btnCalibrateClick() { FWheelBaseLink->SendCommand(TOperation::Calibrate, QStringLiteral("Calibrate")); }

void TMainForm::btnCenterizeClick() { FWheelBaseLink->SendCommand(TOperation::Centre, QStringLiteral("Centerize")); }

void TMainForm::Restart() { FWheelBaseLink->SendCommand(TOperation::Restart, QStringLiteral("Restart")); }

void TMainForm::btnFactoryResetClick() {
  // The factory reset is the shifter's. Only a reset that reached it is reported as done; a failed
  // one keeps the status bar's reason and says plainly that nothing was reset.
  if (Send(FCurrentShifter, MakePacket(0, TOperation::FactoryReset), QStringLiteral("FactoryReset")))
    ShowMessage(this, TMessageKind::Information, windowTitle(), QStringLiteral("Device has been reset. Please re-plug."));
  else
    ShowMessage(this, TMessageKind::Warning, windowTitle(),
                QStringLiteral("The shifter could not be reached: it has not been reset."));
}

void TMainForm::btnIncWheelClick() { uiBase->sMaxAngle->setValue(uiBase->sMaxAngle->value() + AngleStep); }
void TMainForm::btnDecWheelClick() { uiBase->sMaxAngle->setValue(uiBase->sMaxAngle->value() - AngleStep); }
void TMainForm::IncAngleTimer() { uiBase->sMaxAngle->setValue(uiBase->sMaxAngle->value() + AngleStep); }
void TMainForm::DecAngleTimer() { uiBase->sMaxAngle->setValue(uiBase->sMaxAngle->value() - AngleStep); }

void TMainForm::sMaxAngleChange() { uiBase->AngleInput->setValue(uiBase->sMaxAngle->value()); }

void TMainForm::AngleInputChange() {
  uiBase->sMaxAngle->setValue(static_cast<int>(std::trunc(uiBase->AngleInput->value())));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Holding "+" or "-" with any mouse button repeats the step every 100 ms until it is let go.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
    const bool pressed = event->type() == QEvent::MouseButtonPress;
    QTimer* repeat = watched == uiBase->btnIncWheel ? &IncAngle : watched == uiBase->btnDecWheel ? &DecAngle : nullptr;
    if (repeat) {
      if (pressed)
        repeat->start();
      else
        repeat->stop();
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::GroupUserDamperCheckBoxChanged() {
  EnableWithGroup(uiBase->GroupUserDamper, uiBase->userDamperForce, uiBase->userDamperGain);
}
void TMainForm::GroupUserFrictionCheckBoxChanged() {
  EnableWithGroup(uiBase->GroupUserFriction, uiBase->userFrictionForce, uiBase->userFrictionGain);
}
void TMainForm::GroupUserInertiaCheckBoxChanged() {
  EnableWithGroup(uiBase->GroupUserInertia, uiBase->userInertiaForce, uiBase->userInertiaGain);
}
void TMainForm::GroupUserSpringCheckBoxChanged() {
  EnableWithGroup(uiBase->GroupUserSpring, uiBase->userSpringForce, uiBase->userSpringGain);
}

void TMainForm::gameEffectPanelAfterCollapse() {
  // The two check boxes the panel lay over are drawn again.
  uiBase->chkEnableTelemetry->update();
  uiBase->chkReverseForce->update();
}

void TMainForm::donateMeClick() { QDesktopServices::openUrl(QUrl(DonationPageAddress)); }

}  // namespace brevak
