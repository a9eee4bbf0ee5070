#pragma once
// Commands of the command line carried out when no copy of the program runs: the window is made
// on the devices, never shown, and carries each command out as the running window would (the same
// checks, packets and waits); the devices are let go when it is done. A --with-profile run keeps
// it until the profile has come back.

#include <functional>
#include <memory>

#include "app/uInstance.h"

namespace brevak {

class TMainForm;
class TWindowInstanceHost;

class THeadlessCommands : public ICommandExecutor {
 public:
  using TFormMaker = std::function<std::unique_ptr<TMainForm>()>;
  explicit THeadlessCommands(TFormMaker makeForm);
  ~THeadlessCommands() override;

  TCommandResult Run(const TCommandCall& call) override;
  TCommandResult BeginProfileRun(const TCommandCall& call) override;
  TCommandResult EndProfileRun() override;

 private:
  // Starts the command on the window (made if there is none) and waits for its end.
  TCommandResult Carry(const std::function<void(TWindowInstanceHost&, TCommandDone)>& command);
  void LetGo();

  TFormMaker FMakeForm;
  std::unique_ptr<TMainForm> FForm;
  std::unique_ptr<TWindowInstanceHost> FHost;
};

}  // namespace brevak
