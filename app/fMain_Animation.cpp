// The turning wheel picture on the Base tab: it follows the joystick's X axis in whole degrees.
#include "app/fMain.h"

#include "app/controls/TImage32.h"
#include "settings/uMarlConfigFile.h"
#include "ui_TabBase.h"
#include "ui_fMain.h"
#include "wheelbase/uWheelRotation.h"

namespace brevak {

void TMainForm::RotateWheelImage(const TImage32& Source, float Alpha) {
  RotateImage(Source.bitmap(), uiBase->DstImg->bitmap(), Alpha);
  uiBase->DstImg->update();
}

void TMainForm::WheelAnimationStep(int32_t x) {
  if (ui->PageControl->currentIndex() != 0 || !uiBase->chkAnimate->isChecked()) return;
  const int32_t angle = WheelAngle(x, uiBase->sMaxAngle->value());
  // Joystick reports come many times a second; the picture changes only with a whole degree, and
  // is drawn at most once a frame, at the newest angle.
  if (angle == FPrevWheelPos) return;
  FPrevWheelPos = angle;
  if (!FWheelFrame.isActive()) FWheelFrame.start();
}

void TMainForm::WheelFrameTimer() {
  switch (FMarlConfig->ReadInteger(QStringLiteral("Themes"), QStringLiteral("Active"), 0)) {
    case 0:
      RotateWheelImage(*uiBase->SrcDark, float(FPrevWheelPos));
      break;
    case 1:
      RotateWheelImage(*uiBase->SrcWhite, float(FPrevWheelPos));
      break;
    default:  // a theme without a picture: the angle is kept all the same
      break;
  }
}

void TMainForm::chkAnimateClick() {
  FMarlConfig->WriteBool(QStringLiteral("General"), QStringLiteral("AnimatedWheel"), uiBase->chkAnimate->isChecked());
}

}  // namespace brevak
