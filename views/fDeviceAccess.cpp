/*
 * Builds a dialog that shows the device access report in a read-only fixed-width box, with Close,
 * Refresh and an install button. btnRefreshClick fills the report, either from the emulated-report
 * callback or from the hidraw nodes and the installed rule, and sets the install button's state.
 * btnInstallRuleClick runs the command from InstallRuleThroughPkexec in FInstall without blocking.
 * The outcome is written to the label by InstallFinished or, when pkexec can't start, by the
 * errorOccurred handler. A finished run refreshes the report.
 */
#include "views/fDeviceAccess.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "device/uDeviceAccess.h"

namespace brevak {

TFormDeviceAccess::TFormDeviceAccess(QWidget* parent, std::function<QString()> emulatedReport)
    : QDialog(parent), FEmulatedReport(std::move(emulatedReport)) {
  setObjectName(QStringLiteral("FormDeviceAccess"));
  setWindowTitle(QStringLiteral("Device access"));
  memoAccess = new QPlainTextEdit(this);
  memoAccess->setObjectName(QStringLiteral("memoAccess"));
  memoAccess->setAccessibleName(QStringLiteral("Device access report"));
  memoAccess->setReadOnly(true);
  memoAccess->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memoAccess->setMinimumSize(900, 260);
  lblInstallResult = new QLabel(this);
  lblInstallResult->setObjectName(QStringLiteral("lblInstallResult"));
  lblInstallResult->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Enter closes the window: installing asks for a password and changes the system, so it is
  // never what Enter does.
  buttons->button(QDialogButtonBox::Close)->setDefault(true);
  btnInstallRule = buttons->addButton(QStringLiteral("Install the rule (pkexec)"), QDialogButtonBox::ActionRole);
  btnInstallRule->setObjectName(QStringLiteral("btnInstallRule"));
  // Without this, focus on the install button would make it the button Enter presses.
  btnInstallRule->setAutoDefault(false);
  QPushButton* btnRefresh = buttons->addButton(QStringLiteral("Refresh"), QDialogButtonBox::ActionRole);
  btnRefresh->setObjectName(QStringLiteral("btnRefresh"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memoAccess);
  layout->addWidget(lblInstallResult);
  layout->addWidget(buttons);
  btnInstallRule->setVisible(!FEmulatedReport);  // once the button box has laid its buttons out

  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(btnRefresh, &QPushButton::clicked, this, &TFormDeviceAccess::btnRefreshClick);
  connect(btnInstallRule, &QPushButton::clicked, this, &TFormDeviceAccess::btnInstallRuleClick);
  // finished comes only for a process that started; a crash reaches it too and is reported there.
  connect(&FInstall, &QProcess::finished, this, &TFormDeviceAccess::InstallFinished);
  connect(&FInstall, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Only a failed start is handled here, because no finished signal follows it; the button is
    // enabled again so the user can retry.
    if (error != QProcess::FailedToStart) return;
    lblInstallResult->setText(QStringLiteral("pkexec could not be started: run the command above in a terminal."));
    btnInstallRule->setEnabled(true);
  });
  btnRefreshClick();
}

void TFormDeviceAccess::btnRefreshClick() {
  // In the demo the report comes from the callback and the install button, which is hidden, is
  // left alone.
  if (FEmulatedReport) return memoAccess->setPlainText(FEmulatedReport());
  const QString installed = InstalledUdevRule();
  memoAccess->setPlainText(DeviceAccessReport(MakerHidrawNodes(), installed));
  // An installed rule has nothing to install; the button says why it does nothing.
  const bool running = FInstall.state() != QProcess::NotRunning;
  // Also disabled while an installation runs, so it can't be started twice; btnInstallRuleClick
  // checks the same state.
  btnInstallRule->setEnabled(installed.isEmpty() && !running);
  btnInstallRule->setToolTip(installed.isEmpty() ? QStringLiteral("Installs the rule as the command above does, asking for "
                                                                  "an administrator's password")
                                                 : QStringLiteral("The rule is installed already"));
}

void TFormDeviceAccess::btnInstallRuleClick() {
  if (FInstall.state() != QProcess::NotRunning) return;
  // The first element is the program and the rest are its arguments.
  const QStringList command = InstallRuleThroughPkexec();
  btnInstallRule->setEnabled(false);
  lblInstallResult->setText(QStringLiteral("Installing the rule..."));
  // start returns at once; the result arrives through finished or errorOccurred.
  FInstall.start(command.first(), command.mid(1));
}

void TFormDeviceAccess::InstallFinished(int exitCode, QProcess::ExitStatus status) {
  // Success only for a normal exit with code 0; any other code from pkexec is shown as it is.
  if (status == QProcess::NormalExit && exitCode == 0)
    lblInstallResult->setText(QStringLiteral("The rule is installed. Unplug the devices and plug them in again if "
                                             "they are still refused."));
  else
    lblInstallResult->setText(QStringLiteral("The rule was not installed (pkexec ended with %1).").arg(exitCode));
  // Reads the nodes and the rule again: the report then shows the installed rule, and the button
  // is enabled again if the rule is still missing.
  btnRefreshClick();
}

}  // namespace brevak
