#include "app/uSystemEvents.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

#include "app/uTrace.h"

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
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

namespace {
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

TLogindSleepWatcher::TLogindSleepWatcher(const QDBusConnection& bus, TSystemMessageDispatch dispatch, QObject* parent)
    : QObject(parent), FBus(bus), FDispatch(std::move(dispatch)) {
  if (!FBus.isConnected()) {
    qCDebug(lcTrace) << "No bus for the sleep signal:" << FBus.lastError().message();
    return;
  }
  // Qt's D-Bus connections name their receiver by slot signature only.
  FWatching = FBus.connect(LogindService, LogindPath, LogindManager, QStringLiteral("PrepareForSleep"), this,
                           SLOT(PrepareForSleep(bool)));
  // A lock nobody would release (no signal to say when) would only hold every sleep back.
  if (FWatching) TakeSleepLock();
}

TLogindSleepWatcher::~TLogindSleepWatcher() { ReleaseSleepLock(); }

void TLogindSleepWatcher::PrepareForSleep(bool start) {
  FAsleep = start;
  TMessage message{PowerBroadcastMessage, PowerCodeForPrepareForSleep(start), 0, 0, TMessageSource::Logind};
  FDispatch(message);
  // The devices have been let go (or taken up again): the system may sleep now, and the next
  // sleep waits for us again.
  if (start)
    ReleaseSleepLock();
  else
    TakeSleepLock();
}

void TLogindSleepWatcher::TakeSleepLock() {
  if (FSleepLock >= 0 || FLockRequested) return;
  QDBusMessage inhibit = QDBusMessage::createMethodCall(LogindService, LogindPath, LogindManager, QStringLiteral("Inhibit"));
  inhibit << QStringLiteral("sleep") << QStringLiteral("Brevak Configuration")
          << QStringLiteral("Lets go of the wheel base and the shifter before the system sleeps")
          << QStringLiteral("delay");
  // Asked without waiting: the window never stalls on logind.
  auto* answer = new QDBusPendingCallWatcher(FBus.asyncCall(inhibit), this);
  FLockRequested = true;
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    FLockRequested = false;
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    if (reply.isError()) {
      qCDebug(lcTrace) << "No sleep lock from logind:" << reply.error().message();
      return;
    }
    // Taken out of the reply, so that closing it is what releases the lock, and nothing else.
    const int lock = reply.value().takeFileDescriptor();
    if (!FAsleep) {
      FSleepLock = lock;  // -1 on a bus that can't pass descriptors: no lock
      return;
    }
    if (lock >= 0) ::close(lock);  // too late for this sleep; the resume takes a new one
  });
}

void TLogindSleepWatcher::ReleaseSleepLock() {
  if (FSleepLock < 0) return;
  ::close(FSleepLock);
  FSleepLock = -1;
}

namespace {
int SignalSockets[2] = {-1, -1};  // [0] written by the signal handler, [1] read by the event loop
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnTerminationSignal(int signalNumber) {
  const int interruptedErrno = errno;  // the code this handler interrupted may be about to read it
  const char byte = static_cast<char>(signalNumber);
  // Only async-signal-safe calls here. The socket never blocks: when it is full, signals are
  // already waiting to be read and this one adds nothing.
  [[maybe_unused]] const ssize_t written = ::write(SignalSockets[0], &byte, 1);
  errno = interruptedErrno;
}
}  // namespace

TTerminationSignalWatcher::TTerminationSignalWatcher(TSystemMessageDispatch dispatch, QObject* parent)
    : QObject(parent), FDispatch(std::move(dispatch)) {
  if (SignalSockets[0] < 0 &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, SignalSockets) != 0) {
    qCDebug(lcTrace) << "No socket pair for the termination signals";
    return;
  }
  FNotifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignalWatcher::SignalReceived);
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : TerminationSignals) {
    struct sigaction previous = {};
    if (::sigaction(signalNumber, nullptr, &previous) != 0) continue;
    // Whoever started us asked for this signal to be ignored (nohup): it stays so.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    if (::sigaction(signalNumber, &action, nullptr) == 0) FReplaced.emplace_back(signalNumber, previous);
  }
}

TTerminationSignalWatcher::~TTerminationSignalWatcher() {
  for (const auto& [signalNumber, previous] : FReplaced) ::sigaction(signalNumber, &previous, nullptr);
}

void TTerminationSignalWatcher::SignalReceived() {
  // Everything that came in so far ends the session once, named after the first signal.
  char bytes[64];
  int first = 0;
  ssize_t count = 0;
  while ((count = ::read(SignalSockets[1], bytes, sizeof bytes)) > 0)
    if (first == 0) first = static_cast<unsigned char>(bytes[0]);
  if (first == 0) return;
  TMessage message{EndSessionMessage, 1, first, 0};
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
                                            TMessage message{QueryEndSessionMessage, 0, 0, 0, TMessageSource::SessionManager};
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
