#pragma once
// Where the power and session events come from. Each source turns what the platform tells it into
// the window message it stands for and hands it to one dispatch function (the main window's
// SystemMessage), so the handlers see the same codes on every platform:
//   Linux:   logind's PrepareForSleep on the system bus (true: suspend code 4, false: resume code 7),
//            the session manager's commit request (the end-of-session query) and SIGTERM, SIGINT or
//            SIGHUP (the session ends; the signal's number rides in LParam).
//   Windows: the window's own power-broadcast and end-of-session messages; the query is Qt's
//            commit request there too.

#include <functional>
#include <memory>
#include <vector>

#include <QObject>

#ifdef Q_OS_LINUX
#include <csignal>

#include <QDBusConnection>
#endif

#include "app/uPowerEvents.h"

class QSocketNotifier;
class QWidget;

namespace brevak {

// Returns true when the message was handled, false when it belongs to the default handling.
using TSystemMessageDispatch = std::function<bool(TMessage&)>;

#ifdef Q_OS_LINUX
// logind's PrepareForSleep signal on `bus` (the system bus; a private bus in tests). While it
// watches, it holds a "delay" sleep lock from logind, so the system waits for the devices to be
// let go before it sleeps: the lock is released once the suspend has been handled and taken again
// after the resume. Without logind, or when it refuses the lock, the sleep simply doesn't wait.
class TLogindSleepWatcher : public QObject {
  Q_OBJECT
 public:
  TLogindSleepWatcher(const QDBusConnection& bus, TSystemMessageDispatch dispatch, QObject* parent = nullptr);
  ~TLogindSleepWatcher() override;
  bool IsWatching() const { return FWatching; }
  bool HoldsSleepLock() const { return FSleepLock >= 0; }

 private slots:
  void PrepareForSleep(bool start);

 private:
  void TakeSleepLock();
  void ReleaseSleepLock();

  QDBusConnection FBus;
  TSystemMessageDispatch FDispatch;
  bool FWatching = false;
  bool FAsleep = false;         // between PrepareForSleep(true) and PrepareForSleep(false)
  bool FLockRequested = false;  // logind hasn't answered the last request for the lock yet
  int FSleepLock = -1;          // the lock is held as long as this descriptor is open
};

// SIGTERM, SIGINT and SIGHUP, passed from the signal handler through a socket pair to the event
// loop, where they end the session. A signal that is ignored when the watcher starts (nohup, or a
// shell's background job) stays ignored. One watcher at a time; the signals it caught get their
// previous handling back when it goes.
class TTerminationSignalWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TTerminationSignalWatcher(TSystemMessageDispatch dispatch, QObject* parent = nullptr);
  ~TTerminationSignalWatcher() override;

 private:
  void SignalReceived();

  TSystemMessageDispatch FDispatch;
  QSocketNotifier* FNotifier = nullptr;
  std::vector<std::pair<int, struct sigaction>> FReplaced;  // signal number, its previous handling
};
#endif

// Every source of the platform, feeding `dispatch`. `window` is the main window (on Windows only
// its own messages count: hidden dialogs get the same broadcasts).
class TSystemEventSources {
 public:
  TSystemEventSources(QWidget* window, TSystemMessageDispatch dispatch);
  ~TSystemEventSources();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace brevak
