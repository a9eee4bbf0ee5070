#include "app/uSystemEvents.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

#include "app/uTrace.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QSocketNotifier>
#endif

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX  // keep std::min and std::max usable
#endif
#include <windows.h>

#include <QAbstractNativeEventFilter>
#endif

namespace brevak {

#ifdef Q_OS_LINUX

TLogindSleepWatcher::TLogindSleepWatcher(const QDBusConnection& bus, TSystemMessageDispatch dispatch, QObject* parent)
    : QObject(parent), FDispatch(std::move(dispatch)) {
  if (!bus.isConnected()) {
    qCDebug(lcTrace) << "No bus for the sleep signal:" << bus.lastError().message();
    return;
  }
  // Qt's D-Bus connections name their receiver by slot signature only.
  FWatching = QDBusConnection(bus).connect(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
      SLOT(PrepareForSleep(bool)));
}

void TLogindSleepWatcher::PrepareForSleep(bool start) {
  TMessage message{PowerBroadcastMessage, PowerCodeForPrepareForSleep(start), 0, 0};
  FDispatch(message);
}

namespace {
int SignalSockets[2] = {-1, -1};  // [0] written by the signal handler, [1] read by the event loop
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnTerminationSignal(int signalNumber) {
  const char byte = static_cast<char>(signalNumber);
  // Only async-signal-safe calls here; a full socket means a signal is already on its way.
  [[maybe_unused]] const ssize_t written = ::write(SignalSockets[0], &byte, 1);
}
}  // namespace

TTerminationSignalWatcher::TTerminationSignalWatcher(TSystemMessageDispatch dispatch, QObject* parent)
    : QObject(parent), FDispatch(std::move(dispatch)) {
  if (SignalSockets[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0) {
    qCDebug(lcTrace) << "No socket pair for the termination signals";
    return;
  }
  FNotifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignalWatcher::SignalReceived);
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : TerminationSignals) ::sigaction(signalNumber, &action, nullptr);
}

TTerminationSignalWatcher::~TTerminationSignalWatcher() {
  if (FNotifier == nullptr) return;
  for (int signalNumber : TerminationSignals) ::signal(signalNumber, SIG_DFL);
}

void TTerminationSignalWatcher::SignalReceived() {
  char byte = 0;
  if (::read(SignalSockets[1], &byte, 1) != 1) return;
  TMessage message{EndSessionMessage, 1, 0, 0};
  FDispatch(message);
}

#endif  // Q_OS_LINUX

#ifdef Q_OS_WIN
namespace {
// The main window's power broadcasts and end-of-session messages. A system command is left alone:
// Qt's default handling carries it out, once. The end-of-session query is Qt's commit request.
class TWindowMessageFilter : public QAbstractNativeEventFilter {
 public:
  TWindowMessageFilter(QWidget* window, TSystemMessageDispatch dispatch)
      : FWindow(window), FDispatch(std::move(dispatch)) {}

  bool nativeEventFilter(const QByteArray& eventType, void* nativeMessage, qintptr* result) override {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(nativeMessage);
    if (msg->hwnd != reinterpret_cast<HWND>(FWindow->internalWinId())) return false;
    if (msg->message != WM_POWERBROADCAST && msg->message != WM_ENDSESSION) return false;
    TMessage message{msg->message, static_cast<uintptr_t>(msg->wParam), static_cast<intptr_t>(msg->lParam), 0};
    FDispatch(message);
    if (msg->message == WM_ENDSESSION) return false;  // Qt ends its own session handling too
    *result = message.Result;
    return true;
  }

 private:
  QWidget* FWindow;
  TSystemMessageDispatch FDispatch;
};
}  // namespace
#endif  // Q_OS_WIN

struct TSystemEventSources::TImpl {
  QMetaObject::Connection commitRequest;
#ifdef Q_OS_LINUX
  std::unique_ptr<TLogindSleepWatcher> sleep;
  std::unique_ptr<TTerminationSignalWatcher> termination;
#endif
#ifdef Q_OS_WIN
  std::unique_ptr<TWindowMessageFilter> filter;
#endif
};

TSystemEventSources::TSystemEventSources(QWidget* window, TSystemMessageDispatch dispatch)
    : FImpl(std::make_unique<TImpl>()) {
  FImpl->commitRequest = QObject::connect(qApp, &QGuiApplication::commitDataRequest, window,
                                          [dispatch](QSessionManager&) {
                                            TMessage message{QueryEndSessionMessage, 0, 0, 0};
                                            dispatch(message);  // the answer is always "may end"
                                          });
#ifdef Q_OS_LINUX
  FImpl->sleep = std::make_unique<TLogindSleepWatcher>(QDBusConnection::systemBus(), dispatch);
  FImpl->termination = std::make_unique<TTerminationSignalWatcher>(dispatch);
#endif
#ifdef Q_OS_WIN
  FImpl->filter = std::make_unique<TWindowMessageFilter>(window, dispatch);
  qApp->installNativeEventFilter(FImpl->filter.get());
#endif
}

TSystemEventSources::~TSystemEventSources() {
  QObject::disconnect(FImpl->commitRequest);
#ifdef Q_OS_WIN
  qApp->removeNativeEventFilter(FImpl->filter.get());
#endif
}

}  // namespace brevak
