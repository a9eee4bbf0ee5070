#pragma once
// The command line's commands carried out on the wheel base, the same way in the running window
// (the commands come over the bus) and in the window made, never shown, when none runs: wait a few
// seconds for the wheel base, refuse
// what the window's unsent values hold back, send, and wait for the wheel base to answer before
// saying it is done. Each command ends with one result: its exit status and the line that says
// what happened. Qt Core only.

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "app/uInstance.h"

namespace brevak {

class TWheelBaseLink;
class TShifterLink;

// What a command needs of the program's profiles (the window's profile service). `done` gets an
// empty text once it happened, else why not.
class ICommandProfiles {
 public:
  using TDone = std::function<void(const QString& error)>;
  virtual ~ICommandProfiles() = default;
  // Values filled in or changed by hand and not sent: no command overwrites them.
  virtual bool HasUnsentEdits() const = 0;
  // "Rally" (a library entry) or "Profile 3": what is active now.
  virtual QString ActiveProfileText() const = 0;
  // The library entry `name`, or the profile file `name` holding `file`, checked as an import is
  // and sent: `slot` 0 as Apply sends, 1..5 kept in that on-device profile as Save keeps it.
  virtual void SendProfile(const QString& name, const std::optional<QByteArray>& file, int slot, TDone done) = 0;
  // On-device profile 1..5 loaded; done once its records are in and written back.
  virtual void LoadProfile(int profile, TDone done) = 0;
  // What brings back the profile active now, once called: kept by a --with-profile run.
  virtual std::function<void(TDone done)> RestorePoint() = 0;
};

// How long a command waits.
struct TCommandWaits {
  std::chrono::milliseconds wheelBase{5000};  // for the wheel base to be there
  std::chrono::milliseconds answer{2000};     // for its answer to a request
};

class TCommandService : public QObject {
  Q_OBJECT
 public:
  // `tell` gets the line each command ends with (the window's status bar and log).
  TCommandService(TWheelBaseLink& link, const TShifterLink* shifter, ICommandProfiles& profiles,
                  std::function<void(const QString&)> tell, TCommandWaits waits = {}, QObject* parent = nullptr);

  void Run(const TCommandCall& call, TCommandDone done);
  // --with-profile: the profile applied, what was active before kept for `caller` until
  // EndProfileRun brings it back.
  void BeginProfileRun(const QString& caller, const TCommandCall& call, TCommandDone done);
  // `done` may be empty (the caller went away).
  void EndProfileRun(const QString& caller, TCommandDone done);

 private:
  // Runs `go` once the wheel base is connected and no profile load is under way, and with
  // `records` once it has told its configuration records (a profile leaves the fields it doesn't
  // set as the wheel base has them); otherwise ends `done` after the wait for the wheel base, with
  // ExitNoWheelBase, or ExitNoAnswer when it is there but didn't tell them.
  void WhenReady(bool records, std::function<void()> go, TCommandDone done);
  // The wheel base asked for its firmware: `done` gets `result` once it answers, ExitNoAnswer if
  // it doesn't in time.
  void Confirm(TCommandResult result, TCommandDone done);
  void Send(const TCommandCall& call, TCommandDone done);
  QJsonObject Status() const;
  QString StatusLine(const QJsonObject& status) const;
  // The result told, then handed on.
  TCommandDone Telling(TCommandDone done);

  TWheelBaseLink& FLink;
  const TShifterLink* FShifter;
  ICommandProfiles& FProfiles;
  std::function<void(const QString&)> FTell;
  TCommandWaits FWaits;
  // The --with-profile runs under way, by caller: what was active and what brings it back.
  struct TRun {
    QString before;
    std::function<void(ICommandProfiles::TDone)> restore;
  };
  std::map<QString, TRun> FRuns;
};

}  // namespace brevak
