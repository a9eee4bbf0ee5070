#pragma once
// Help > "Device access…": which hidraw nodes belong to the wheel base and the shifter, their
// owner and mode, whether the udev rule is installed, and the command that installs it, which the
// window can also run through pkexec.

#include <functional>

#include <QDialog>
#include <QProcess>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brevak {

class TFormDeviceAccess : public QDialog {
  Q_OBJECT
 public:
  // `emulatedReport`, in the demo: the text that names its emulated devices, asked for again on
  // Refresh; there is then no rule to install.
  explicit TFormDeviceAccess(QWidget* parent = nullptr, std::function<QString()> emulatedReport = {});

  // Looks at the nodes and the rule again.
  void btnRefreshClick();
  // Starts the installation through pkexec; the window stays usable while it runs.
  void btnInstallRuleClick();

 private:
  void InstallFinished(int exitCode, QProcess::ExitStatus status);

  QPlainTextEdit* memoAccess;
  QLabel* lblInstallResult;
  QPushButton* btnInstallRule;
  QProcess FInstall;
  std::function<QString()> FEmulatedReport;
};

}  // namespace brevak
