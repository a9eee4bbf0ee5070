#pragma once
// The Hardware tab: the wheel base's joystick and motor settings, kept outside the profiles, with
// Apply and Save.

#include <cstdint>
#include <memory>

#include "views/TTabView.h"
#include "views/uViewContext.h"

namespace Ui {
class TabHardware;
}

namespace brevak {

class THardwareView : public TTabView {
  Q_OBJECT
 public:
  THardwareView(QWidget* page, TViewContext context);
  ~THardwareView() override;

  // The form, for what the window still does with its controls (profile files, statistics
  // labels); valid once built.
  Ui::TabHardware& Form() const { return *ui; }
  // The force-feedback frequency the box shows (Hz).
  uint16_t FfbFreq() const;

  void btnHardwareApplyClick();
  // Apply, then both records stored on the wheel base, which restarts to take them up.
  void btnHardwareSaveClick();
  // The settings read from the wheel base, except while an imported profile holds them.
  void ReadSettings();
  void Shown() override { ReadSettings(); }
  // The layout timer's widths of the encoder's check boxes, once built.
  void KeepLayout();

 signals:
  // A motor record was shown: the frequency its box shows now (Hz).
  void ffbFreqShown(uint16_t ffbFreq);

 protected:
  void Setup() override;

 private:
  void ShowRecord(uint8_t objectType);

  std::unique_ptr<Ui::TabHardware> ui;
  TViewContext FContext;
};

}  // namespace brevak
