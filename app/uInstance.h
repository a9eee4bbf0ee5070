#pragma once
// One program at a time in a user session. The first copy owns its application id as a name on the
// session bus and answers there: the desktop's Application interface (Activate, Open,
// ActivateAction) and our own commands. Without a session bus a lock file in the user's runtime
// folder stands in: it only tells a second copy that one runs. The demo has an id of its own and
// runs beside the program. Qt Core and Qt D-Bus only, no window.

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "app/uOptions.h"

namespace brevak {

// "com.brevak.Configuration" (the demo: "com.brevak.Configuration.Demo"): the bus name.
QString ApplicationId(TProgram program);
// "/com/brevak/Configuration" (the demo: "/com/brevak/Configuration/Demo").
QString ApplicationPath(TProgram program);
inline constexpr char ApplicationInterface[] = "org.freedesktop.Application";
inline constexpr char CommandsInterface[] = "com.brevak.Configuration.Commands";

// A command for the wheel base, as the command line asks it. A profile given as a file travels as
// its content: the running copy has its own working folder, and the file is read with the rights of
// whoever asked.
struct TCommandCall {
  TCommandKind kind = TCommandKind::None;
  QString profile;  // the entry's name, or the file's name as given
  std::optional<QByteArray> fileContent;  // set: `profile` names a file and this is what it holds
  int slot = 0;                           // --load-profile's or --store's 1..5
};

// How a command ended: the exit status (ExitDone, ExitRefused, ExitNoWheelBase, ExitNoAnswer), the
// one line that says what happened, and for --status what it found.
struct TCommandResult {
  int exitCode = ExitDone;
  QString message;
  QJsonObject status;
};
using TCommandDone = std::function<void(const TCommandResult&)>;

// Carries commands out for the command line, waiting for each to end.
class ICommandExecutor {
 public:
  virtual ~ICommandExecutor() = default;
  virtual TCommandResult Run(const TCommandCall& call) = 0;
  // --with-profile: the profile applied, and what was active before kept to come back with
  // EndProfileRun.
  virtual TCommandResult BeginProfileRun(const TCommandCall& call) = 0;
  virtual TCommandResult EndProfileRun() = 0;
};

// What the running copy does for the bus.
class IInstanceHost {
 public:
  virtual ~IInstanceHost() = default;
  // A second start, or the desktop: the window shows (from the tray too) and comes to the front.
  virtual void Activate() = 0;
  // Profile files handed to the program (a file manager's "Open with"): each is imported.
  virtual void OpenFiles(const QStringList& files) = 0;
  // Carries a command out and tells `done` once, when it has ended.
  virtual void RunCommand(const TCommandCall& call, TCommandDone done) = 0;
  // --with-profile: `call` applied now, and the profile active before it brought back by
  // EndProfileRun with the same `caller`, or when `caller` goes away without saying so.
  virtual void BeginProfileRun(const QString& caller, const TCommandCall& call, TCommandDone done) = 0;
  virtual void EndProfileRun(const QString& caller, TCommandDone done) = 0;
};

// The running copy's object on the bus: it takes the calls and hands them to the host; a command is
// answered when the host is done with it. It is on the bus before the name is taken, so that no
// call finds the name without the object; calls that come before the host is given wait for it.
class TInstanceService : public QDBusVirtualObject {
 public:
  explicit TInstanceService(QObject* parent = nullptr);
  ~TInstanceService() override;

  void SetHost(IInstanceHost& host);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  void Handle(const QDBusMessage& message, QDBusConnection connection);
  void WatchCaller(const QString& caller, const QDBusConnection& connection);

  IInstanceHost* FHost = nullptr;
  std::vector<std::pair<QDBusMessage, QDBusConnection>> FWaiting;  // calls that came before the host
  QStringList FWatched;  // callers of BeginProfileRun whose going away ends their run
};

// The lock that stands in for the bus name: held while the process lives (released by the system
// when it ends, however it ends).
class TInstanceLock {
 public:
  // The lock at `path`, or none when another process holds it (`error` empty) or it can't be made
  // (`error` says why).
  static std::unique_ptr<TInstanceLock> Take(const QString& path, QString& error);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

 private:
  explicit TInstanceLock(int fd) : FFd(fd) {}
  int FFd;
};

// "$XDG_RUNTIME_DIR/<id>.lock" (Qt's runtime folder where that is not set).
QString InstanceLockPath(TProgram program);

// Who this copy is once it has looked.
struct TInstanceClaim {
  enum TState {
    First,           // the first copy: it owns the bus name, or the lock
    RunningOnBus,    // a copy runs and answers on the bus
    RunningElsewhere,  // a copy holds the lock (no session bus): it can't be reached
  };
  TState state = First;
  std::unique_ptr<TInstanceLock> lock;  // the first copy without a session bus
  QString problem;  // neither bus name nor lock could be had: the copy runs all the same
};

// Takes the bus name on `bus` when it is connected, else the lock file at `lockPath`.
TInstanceClaim ClaimInstance(TProgram program, const QDBusConnection& bus, const QString& lockPath);

// The running copy, asked over `bus`. Each call waits for the answer (a command waits for the
// wheel base, so up to half a minute); a call the copy doesn't answer ends with ExitRefused and
// the bus's message.
class TInstanceClient : public ICommandExecutor {
 public:
  TInstanceClient(TProgram program, const QDBusConnection& bus);
  // Whether a copy owns the name now.
  bool Running() const;
  // Asks it to show its window; false (with `error`) when it didn't answer.
  bool Activate(QString& error) const;
  TCommandResult Run(const TCommandCall& call) override;
  TCommandResult BeginProfileRun(const TCommandCall& call) override;
  TCommandResult EndProfileRun() override;

 private:
  TCommandResult Call(const QString& method, const QVariantList& arguments) const;

  TProgram FProgram;
  QDBusConnection FBus;
};

}  // namespace brevak
