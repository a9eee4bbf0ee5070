#pragma once
// Where the power and session events come from. Each source turns what the platform tells it into
// the window message it stands for and hands it to one dispatch function (the main window's
// SystemMessage), so the handlers see the same codes on every platform:
//   Linux:   logind's PrepareForSleep on the system bus (true: suspend code 4, false: resume code 7),
//            the session manager's commit request (the end-of-session query) and SIGTERM, SIGINT or
//            SIGHUP (the session ends).
//   Windows: the window's own power-broadcast and end-of-session messages; the query is Qt's
//            commit request there too.

#include <functional>
#include <memory>

#include <QObject>

#include "app/uPowerEvents.h"

class QDBusConnection;
class QSocketNotifier;
class QWidget;

namespace brevak {

// Returns true when the message was handled, false when it belongs to the default handling.
using TSystemMessageDispatch = std::function<bool(TMessage&)>;

#ifdef Q_OS_LINUX
// logind's PrepareForSleep signal on `bus` (the system bus; a private bus in tests).
class TLogindSleepWatcher : public QObject {
  Q_OBJECT
 public:
  TLogindSleepWatcher(const QDBusConnection& bus, TSystemMessageDispatch dispatch, QObject* parent = nullptr);
  bool IsWatching() const { return FWatching; }

 private slots:
  void PrepareForSleep(bool start);

 private:
  TSystemMessageDispatch FDispatch;
  bool FWatching = false;
};

// SIGTERM, SIGINT and SIGHUP, passed from the signal handler through a socket pair to the event
// loop, where they end the session. One watcher at a time; the signals get their default
// handling back when it goes.
class TTerminationSignalWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TTerminationSignalWatcher(TSystemMessageDispatch dispatch, QObject* parent = nullptr);
  ~TTerminationSignalWatcher() override;

 private:
  void SignalReceived();

  TSystemMessageDispatch FDispatch;
  QSocketNotifier* FNotifier = nullptr;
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
