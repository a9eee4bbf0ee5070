#pragma once
// The Base tab: the selected profile's wheel base and user-effect settings, Apply and the profile
// buttons, the one-shot commands, the steering angle with its repeat buttons, the user-effect
// groups, the info panel and the turning wheel picture.

#include <cstdint>
#include <memory>

#include <QTimer>

#include "views/TTabView.h"
#include "views/uViewContext.h"

namespace Ui {
class TabBase;
}

namespace brevak {

class TImage32;
class TProfileService;

class TBaseView : public TTabView {
  Q_OBJECT
 public:
  TBaseView(QWidget* page, TViewContext context);
  ~TBaseView() override;

  // The form, for what the window still does with its controls (themes, profile files, live
  // telemetry); valid once built.
  Ui::TabBase& Form() const { return *ui; }
  uint8_t SelectedProfileSlot() const;  // item index of cProfiles + 6
  // Load and Save go through the profile service, which keeps which profile is active. Given once,
  // before the buttons are used.
  void UseProfiles(TProfileService& profiles);

  void btnApplyClick();
  void btnLoadProfileClick();
  void btnSaveProfileClick();
  void btnCalibrateClick();
  void btnCenterizeClick();
  // Opens the donation page in the browser; with none, shows the address to copy.
  void donateMeClick();
  // The selected profile's settings read from the wheel base, except while a profile load or an
  // imported profile holds them.
  void ReadSettings();
  // The filter track bars end at half the force-feedback frequency `ffbFreq` (Hz).
  void LimitFilterCutOffs(uint16_t ffbFreq);
  // Turns the wheel picture to joystick X while the animation is on; the window calls it while the
  // tab shows.
  void WheelAnimationStep(int32_t x);
  // Draws Source (one of the two hidden wheel pictures) turned by Alpha degrees.
  void RotateWheelImage(const TImage32& Source, float Alpha);
  void Shown() override { ReadSettings(); }
  // The picture turns to the angle the wheel reached while the window was off the screen.
  void WindowShown() override;

 protected:
  void Setup() override;
  bool eventFilter(QObject* watched, QEvent* event) override;  // press-and-hold of "+" and "-"

 private:
  void ShowRecord(uint8_t objectType);
  // The profile load is complete: the tab written back as the wheel base reported it, with the
  // wheel base's own values in place of those the user set and has not applied.
  void ProfileLoaded();
  void StepAngle(int step);
  void WheelFrameTimer();  // draws the wheel picture at the newest angle
  // Draws the picture at the next frame, or once the window shows again.
  void DrawWheelSoon();

  std::unique_ptr<Ui::TabBase> ui;
  TViewContext FContext;
  TProfileService* FProfiles = nullptr;
  QTimer IncAngle;
  QTimer DecAngle;
  QTimer FWheelFrame;  // single shot: one drawing of the wheel picture a frame
  int32_t FPrevWheelPos = 0;
  bool FWheelDue = false;  // turned while the window was off the screen, not drawn yet
};

}  // namespace brevak
