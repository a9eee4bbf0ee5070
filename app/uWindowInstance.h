#pragma once
// The running window's side of the bus: a second start shows it, a file handed over is imported,
// and a command from the command line is carried out on the window's wheel base and told in its
// status bar and log.

#include "app/uInstance.h"

namespace brevak {

class TMainForm;

class TWindowInstanceHost : public IInstanceHost {
 public:
  explicit TWindowInstanceHost(TMainForm& form) : FForm(form) {}

  void Activate() override;
  void OpenFiles(const QStringList& files) override;
  void RunCommand(const TCommandCall& call, TCommandDone done) override;
  void BeginProfileRun(const QString& caller, const TCommandCall& call, TCommandDone done) override;
  void EndProfileRun(const QString& caller, TCommandDone done) override;

 private:
  TMainForm& FForm;
};

}  // namespace brevak
