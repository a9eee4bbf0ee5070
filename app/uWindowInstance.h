#pragma once
// The window's side of the bus and of the command line: a second start shows it, a file handed
// over is imported, and a command is carried out on the window's wheel base through its profile
// service and told in its status bar and log. The window that is never shown (a command without a
// running copy) carries commands out through the same host.

#include <memory>

#include "app/uInstance.h"
#include "app/uCommandService.h"

namespace brevak {

class TMainForm;

class TWindowInstanceHost : public IInstanceHost, private ICommandProfiles {
 public:
  explicit TWindowInstanceHost(TMainForm& form);
  ~TWindowInstanceHost() override;

  void Activate() override;
  void OpenFiles(const QStringList& files) override;
  void RunCommand(const TCommandCall& call, TCommandDone done) override;
  void BeginProfileRun(const QString& caller, const TCommandCall& call, TCommandDone done) override;
  void EndProfileRun(const QString& caller, TCommandDone done) override;

 private:
  // The commands' view of the window's profile service.
  bool HasUnsentEdits() const override;
  QString ActiveProfileText() const override;
  void SendProfile(const QString& name, const std::optional<QByteArray>& file, int slot, TDone done) override;
  void LoadProfile(int profile, TDone done) override;
  std::function<void(TDone done)> RestorePoint() override;

  TMainForm& FForm;
  std::unique_ptr<TCommandService> FCommands;
};

}  // namespace brevak
