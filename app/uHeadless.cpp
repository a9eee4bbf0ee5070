/*
 * Carries out a command-line command on a hidden window made on demand. It blocks in a local event
 * loop until the command hands back its result, then lets the window and devices go, unless a
 * profile run must keep them.
 */
#include "app/uHeadless.h"

#include <QEventLoop>

#include "app/fMain.h"
#include "app/uWindowInstance.h"

namespace brevak {

namespace {
// Who asks: the command line itself, its run kept under this name.
const QString CommandLineCaller = QStringLiteral("command line");
}  // namespace

THeadlessCommands::THeadlessCommands(TFormMaker makeForm) : FMakeForm(std::move(makeForm)) {}

THeadlessCommands::~THeadlessCommands() { LetGo(); }

void THeadlessCommands::LetGo() {
  // The host goes before the form, since the host was made on the form.
  FHost.reset();
  FForm.reset();
}

TCommandResult THeadlessCommands::Carry(const std::function<void(TWindowInstanceHost&, TCommandDone)>& command) {
  // The form and host are made only when absent, so a profile run's end reuses the ones its begin
  // made.
  if (!FForm) {
    FForm = FMakeForm();
    FHost = std::make_unique<TWindowInstanceHost>(*FForm);
  }
  std::optional<TCommandResult> result;
  QEventLoop loop;
  command(*FHost, [&](const TCommandResult& r) {
    result = r;
    loop.quit();
  });
  // `done` may already have run before the call returned; the loop is entered only if it has not.
  if (!result) loop.exec();
  return *result;
}

TCommandResult THeadlessCommands::Run(const TCommandCall& call) {
  const TCommandResult result = Carry([&](TWindowInstanceHost& host, TCommandDone done) { host.RunCommand(call, done); });
  LetGo();
  return result;
}

TCommandResult THeadlessCommands::BeginProfileRun(const TCommandCall& call) {
  const TCommandResult result = Carry(
      [&](TWindowInstanceHost& host, TCommandDone done) { host.BeginProfileRun(CommandLineCaller, call, done); });
  // A begin that succeeded keeps the window, so EndProfileRun brings the profile back on the same
  // devices.
  if (result.exitCode != ExitDone) LetGo();
  return result;
}

TCommandResult THeadlessCommands::EndProfileRun() {
  const TCommandResult result =
      Carry([&](TWindowInstanceHost& host, TCommandDone done) { host.EndProfileRun(CommandLineCaller, done); });
  LetGo();
  return result;
}

}  // namespace brevak
