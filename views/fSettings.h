#pragma once
// The Preferences dialog: the wheel base's general configuration. Created once, hidden, with the
// main window and shown modally from its menu.

#include <memory>

#include <QDialog>

#include "views/uViewContext.h"

namespace Ui {
class TFormSettings;
}

namespace brevak {

struct TGeneralConfig;

class TFormSettings : public QDialog {
  Q_OBJECT
 public:
  TFormSettings(QWidget* parent, const TViewContext& context);
  ~TFormSettings() override;

  void SendGeneralConfig();
  void btnOKClick();
  void btnCancelClick();
  // Shows the general configuration the wheel base reported.
  void ShowGeneralConfig(const TGeneralConfig& config);
  // The controls hold the wheel base's configuration or a profile file's, not the form's defaults.
  bool HoldsConfig() const;
  const Ui::TFormSettings& Form() const { return *ui; }

 protected:
  void showEvent(QShowEvent* event) override;   // FormShow
  void keyPressEvent(QKeyEvent* event) override;  // FormKeyDown

 private:
  void FormShow();
  TViewContext FContext;
  std::unique_ptr<Ui::TFormSettings> ui;
};

}  // namespace brevak
