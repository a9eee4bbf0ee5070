// Power and session events through the window's one entry for them: the power codes and their log
// lines, suspend and resume with the devices staying plugged in, everything that keeps quiet while
// the system sleeps, the end-of-session query and end, and the real sources on Linux: the
// termination signals and logind's sleep signal and sleep lock, from a stand-in for logind on a bus
// of the test's own.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include "WindowFixture.h"
#include "links/TWheelBaseLink.h"
#include "views/controls/TTrackBar.h"
#include "app/uPowerEvents.h"
#include "app/uSystemEvents.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

TMessage Power(uintptr_t code) { return {PowerBroadcastMessage, code, 0, 0}; }

// Sends `message` and returns the log lines it added.
QStringList Dispatch(TWindowFixture& f, TMessage message, bool* handled = nullptr) {
  const qsizetype before = f.LogMessages().size();
  const bool result = f.form->SystemMessage(message);
  if (handled) *handled = result;
  return f.LogMessages().mid(before);
}

qsizetype Count(TWindowFixture& f, const char* line) { return f.LogMessages().count(QLatin1String(line)); }

// What the log says when a termination signal ends the program.
QString EndLine(int signalNumber) {
  switch (signalNumber) {
    case SIGTERM:
      return QStringLiteral("Received SIGTERM (asked to end): closing the program");
    case SIGINT:
      return QStringLiteral("Received SIGINT (interrupted from the terminal): closing the program");
    case SIGHUP:
      return QStringLiteral("Received SIGHUP (the terminal or the session has closed): closing the program");
    default:
      return {};
  }
}

void (*Disposition(int signalNumber))(int) {
  struct sigaction current = {};
  ::sigaction(signalNumber, nullptr, &current);
  return current.sa_handler;
}

// The manager part of logind, as far as the sleep lock goes: each lock is the write end of a pipe
// handed to the caller; the read end here sees the end of the pipe when the caller closes it.
// Every step goes to `events`.
class TLogindStandIn : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
 public:
  explicit TLogindStandIn(QStringList& events, bool refuse) : FEvents(events), FRefuse(refuse) {}
  ~TLogindStandIn() override {
    for (int fd : FHeld) ::close(fd);
  }

  // Whether a lock handed out is still open on the caller's side, looked at this very moment.
  bool LockHeld() const {
    for (int fd : FHeld) {
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 0) == 0) return true;
    }
    return false;
  }

 public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
    if (FRefuse) {
      FEvents << QStringLiteral("lock refused");
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not for you"));
      return {};
    }
    FEvents << QStringLiteral("lock taken (%1, %2)").arg(what, mode);
    if (who.isEmpty() || why.isEmpty()) FEvents << QStringLiteral("no who or why");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    const int readEnd = ends[0];
    FHeld << readEnd;
    auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, readEnd] {
      FEvents << QStringLiteral("lock released");
      notifier->setEnabled(false);
      notifier->deleteLater();
      FHeld.removeOne(readEnd);
      ::close(readEnd);
    });
    QDBusUnixFileDescriptor lock(ends[1]);  // a copy goes with the answer
    ::close(ends[1]);
    return lock;
  }

 private:
  QStringList& FEvents;
  bool FRefuse;
  QList<int> FHeld;
};

// A bus of the test's own, with two connections to it, all gone with it.
struct TPrivateBus {
  QProcess daemon;
  QString address;
  ~TPrivateBus() {
    QDBusConnection::disconnectFromBus(QStringLiteral("brevak-listener"));
    QDBusConnection::disconnectFromBus(QStringLiteral("brevak-logind"));
    daemon.terminate();
    daemon.waitForFinished();
  }
  bool Start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) return false;
    daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon.waitForReadyRead()) return false;
    address = QString::fromLatin1(daemon.readLine()).trimmed();
    return true;
  }
  QDBusConnection Listener() { return QDBusConnection::connectToBus(address, QStringLiteral("brevak-listener")); }
  QDBusConnection Logind() { return QDBusConnection::connectToBus(address, QStringLiteral("brevak-logind")); }
};

// Runs the event loop the way the program does and returns its exit code: `action` runs first, and
// 99 ends the loop after `more` milliseconds if nothing else did.
int RunProgram(const std::function<void()>& action, int more = 0) {
  QTimer fallback;  // gone with this call, so it can't end a later loop
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  QTimer::singleShot(0, &fallback, [&] {
    action();
    fallback.start(more);
  });
  return QCoreApplication::exec();
}

// Something the sleeping window must leave alone: `poke` does it, `state` shows whether it was done.
struct TQuietCase {
  const char* what;
  std::function<void(TWindowFixture&)> prepare;
  std::function<void(TWindowFixture&)> poke;
  std::function<QString(TWindowFixture&)> state;
};

// Whether the wheel base's light is drawn: a panel painted on black, its centre still black or not.
QString LightDrawn(TWindowFixture& f) {
  QImage image(19, 24, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  f.form->StatusBarDrawPanel(painter, WheelBaseLight, image.rect());
  painter.end();
  return image.pixel(9, 11) == qRgb(0, 0, 0) ? QStringLiteral("dark") : QStringLiteral("lit");
}

const std::vector<TQuietCase> QuietWhileAsleep = {
    {"data handler", [](TWindowFixture& f) { f.Show("TabShifter"); },
     [](TWindowFixture& f) {
       static uint8_t fourth = 0;
       const uint8_t report[] = {ReplyReportId, ShifterReportKind::FirmwareVersion, 241, 1, 2, 3, ++fourth};
       f.shifter->InjectInputReport(EmulatedShifter::Interface, report);
       QVERIFY(f.Sync(*f.shifter, EmulatedShifter::Interface));
       f.Show("TabBase");
     },
     [](TWindowFixture& f) { return f.Control<QLabel>("shifterFWVersion")->text(); }},
    {"wheel base decoder", [](TWindowFixture&) {},
     [](TWindowFixture& f) {
       static char x = 0;
       f.form->DecodeWheelBaseReport(JoystickReportId, QByteArray(16, ++x), 0);
     },
     [](TWindowFixture& f) {
       f.form->FlushStatistics();
       return f.Control<QLabel>("wX")->text();
     }},
    {"shifter decoder", [](TWindowFixture& f) { f.Show("TabShifter"); },
     [](TWindowFixture& f) {
       static char fourth = 0;
       const char report[] = {char(ShifterReportKind::FirmwareVersion), char(241), 9, 8, 7, ++fourth};
       f.form->DecodeShifterReport(f.form->CurrentShifter(), ReplyReportId, QByteArray(report, sizeof report));
       f.Show("TabBase");
     },
     [](TWindowFixture& f) { return f.Control<QLabel>("shifterFWVersion")->text(); }},
    // A wheel base let go is taken up again by the next enumeration, which says so.
    {"enumeration handler", [](TWindowFixture& f) { f.form->WheelBaseLink().LetGo(f.form->HIDCtl()); },
     [](TWindowFixture& f) { f.form->HIDCtl().Enumerate(); },
     [](TWindowFixture& f) { return QString::number(Count(f, "Wheel found and connected.")); }},
    {"connection monitor", [](TWindowFixture& f) { f.Control<QSlider>("sOverallFilter")->setMaximum(10000); },
     [](TWindowFixture& f) { f.form->DevMonTimer(); },
     [](TWindowFixture& f) { return QString::number(f.Control<QSlider>("sOverallFilter")->maximum()); }},
    {"layout timer", [](TWindowFixture& f) { f.Control<QLabel>("cPos")->setFixedWidth(10); },
     [](TWindowFixture& f) { f.form->WidthControllerTimer(); },
     [](TWindowFixture& f) { return QString::number(f.Control<QLabel>("cPos")->width()); }},
    {"unplug handler", [](TWindowFixture&) {}, [](TWindowFixture& f) { f.form->HIDCtlDeviceUnplug(f.form->CurrentShifter()); },
     [](TWindowFixture& f) { return QString::number(Count(f, "Removal of Brevak Shifter")); }},
};

}  // namespace

class PowerTest : public QObject {
  Q_OBJECT
 private slots:
  // A test started as a shell's background job inherits SIGINT ignored; these tests start from the
  // default handling.
  void initTestCase() {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) ::signal(signalNumber, SIG_DFL);
  }

  void eventsWithoutAnAction_data() {
    QTest::addColumn<qulonglong>("code");
    QTest::addColumn<QString>("line");
    QTest::newRow("power status change") << 10ull << "### !!! This event is not handled! !!! ### ID: 10";
    QTest::newRow("power setting change") << 0x8013ull << "### !!! This event is not handled! !!! ### ID: 32787";
    QTest::newRow("query suspend") << 0ull << "Windows is asking for hibernate Mode";
    QTest::newRow("query standby failed") << 3ull << "Windows is denied to go to standby mode";
  }
  void eventsWithoutAnAction() {
    QFETCH(qulonglong, code);
    QFETCH(QString, line);
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.wheel->ClearReceived();
    bool handled = false;
    QCOMPARE(Dispatch(f, Power(code), &handled),
             (QStringList{QStringLiteral("Received WMPOWERBROADCAST Id: ") + QString::number(code), line}));
    QVERIFY(handled);
    QVERIFY(!f.form->Sleeping());
    QVERIFY(f.form->CurrentWheelBase());
    QVERIFY(f.WheelRequests().isEmpty());
  }

  // The wheel base and the shifter stay plugged in through the sleep and are taken into use again.
  void suspendThenTwoResumes() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    QCOMPARE(Dispatch(f, Power(4)), (QStringList{QStringLiteral("Received WMPOWERBROADCAST Id: 4"),
                                                 QStringLiteral("Windows is going to hibernate"),
                                                 QStringLiteral("Disconnecting from device.")}));
    QVERIFY(f.form->Sleeping());
    QVERIFY(!f.form->CurrentWheelBase());
    QCOMPARE(f.wheel->OpenConnectionCount(EmulatedWheelBase::CommandInterface), 0);  // checked in
    QVERIFY(!f.form->findChild<QTimer*>(QStringLiteral("DevMon"))->isActive());

    f.wheel->ClearReceived();
    const qsizetype shifterFound = Count(f, "Shifter found and connected.");
    const qsizetype wheelFound = Count(f, "Wheel found and connected.");
    QStringList resumed = Dispatch(f, Power(18));
    resumed += Dispatch(f, Power(7));
    const QStringList expectedResumes = {
        QStringLiteral("Received WMPOWERBROADCAST Id: 18"), QStringLiteral("Windows has resumed to handle an automatic event"),
        QStringLiteral("Re-connecting with device."),       QStringLiteral("Received WMPOWERBROADCAST Id: 7"),
        QStringLiteral("Windows has resumed from hibernate mode"), QStringLiteral("Re-connecting with device.")};
    QCOMPARE(resumed.filter(QRegularExpression(QStringLiteral("^(Received|Windows|Re-connecting)"))), expectedResumes);
    // The wheel base, let go for the sleep, is a new connection once; the shifter stayed in use.
    QCOMPARE(Count(f, "Wheel found and connected."), wheelFound + 1);
    QCOMPARE(Count(f, "Shifter found and connected."), shifterFound);
    QVERIFY(!f.form->Sleeping());
    QVERIFY(f.form->findChild<QTimer*>(QStringLiteral("DevMon"))->isActive());

    // The command channel is back: the wheel base is asked for its firmware and hardware again
    // and its replies are taken in.
    QVERIFY(f.form->CurrentWheelBase());
    const QStringList requests = f.WheelRequests();
    for (const char* request : {"Firmware", "LoadJoy", "LoadMotor"}) QVERIFY2(requests.contains(QLatin1String(request)), request);
    QVERIFY(f.Settle());
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));
  }

  void quietWhileAsleep() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    QCOMPARE(f.Panel(5), QStringLiteral("Connected"));
    Dispatch(f, Power(5));
    for (const TQuietCase& c : QuietWhileAsleep) {
      c.prepare(f);
      const QString before = c.state(f);
      c.poke(f);
      QVERIFY2(c.state(f) == before, c.what);
    }
    QVERIFY(f.form->CurrentShifter());  // the unplug was not taken for a removal
    QCOMPARE(f.Panel(5), QStringLiteral("Connected"));
    QCOMPARE(LightDrawn(f), QStringLiteral("dark"));

    // Awake, each of them acts again: the pokes above were real.
    Dispatch(f, Power(8));
    QVERIFY(f.Settle());
    for (const TQuietCase& c : QuietWhileAsleep) {
      c.prepare(f);
      const QString before = c.state(f);
      c.poke(f);
      QVERIFY2(c.state(f) != before, c.what);
    }
    QCOMPARE(LightDrawn(f), QStringLiteral("lit"));
  }

  void unpluggedWhileAsleepIsNoticedAfterTheResume() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    Dispatch(f, Power(4));
    QSignalSpy unplugs(&f.form->HIDCtl(), &THidController::OnDeviceUnplug);
    f.shifter->Unplug();
    QVERIFY(unplugs.wait());
    QVERIFY(!f.Logged(QStringLiteral("Removal of Brevak Shifter")));
    QCOMPARE(f.Panel(5), QStringLiteral("Connected"));
    Dispatch(f, Power(7));
    f.form->DevMonTimer();
    QCOMPARE(f.Panel(5), QStringLiteral("Disconnected"));
    QVERIFY(!f.form->CurrentShifter());
  }

  // The wheel base unplugged during the sleep: after the resume both its interfaces go back to
  // the HID layer, the data interface too, whose removal nobody heard.
  void wheelBaseUnpluggedWhileAsleepIsLetGoOfWhole() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    QVERIFY(f.form->DataDevice());
    Dispatch(f, Power(4));
    QSignalSpy unplugs(&f.form->HIDCtl(), &THidController::OnDeviceUnplug);
    f.wheel->Unplug();
    QVERIFY(unplugs.wait());
    Dispatch(f, Power(7));
    f.form->DevMonTimer();
    QCOMPARE(f.Panel(WheelBaseLight), QStringLiteral("Disconnected"));
    QVERIFY(!f.form->CurrentWheelBase());
    QVERIFY(!f.form->DataDevice());
  }

  void endOfSessionQuery() {
    TWindowFixture f(TWindowFixture::NoDevices());
    TMessage query{QueryEndSessionMessage, 0, 0, 0};
    QCOMPARE(Dispatch(f, query), QStringList{QStringLiteral("Windows is requesting shutdown mode")});
    QCOMPARE(f.form->SystemMessage(query), true);
    QVERIFY(!f.form->Closing());  // only asked: the logout may yet be cancelled
    query.Result = 0;
    f.form->SystemMessage(query);
    QCOMPARE(query.Result, intptr_t(1));
  }

  void endOfSession_data() {
    QTest::addColumn<qulonglong>("ends");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("cancelled: the program goes on") << 0ull << 99;
    QTest::newRow("the session ends") << 1ull << 0;
  }
  void endOfSession() {
    QFETCH(qulonglong, ends);
    QFETCH(int, exitCode);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TMessage query{QueryEndSessionMessage, 0, 0, 0};
    TMessage end{EndSessionMessage, uintptr_t(ends), SIGTERM, 7};
    QCOMPARE(RunProgram([&] {
               f.form->SystemMessage(query);
               f.form->SystemMessage(end);
             }),
             exitCode);
    QCOMPARE(f.LogMessages().filter(QStringLiteral("closing")), QStringList{EndLine(SIGTERM)});
    QCOMPARE(end.Result, intptr_t(0));
    // A real end leaves its last line on disk before the window goes.
    if (ends) QVERIFY(f.ReadFile(QStringLiteral("application.log")).endsWith("] " + EndLine(SIGTERM).toUtf8() + "\r\n"));
    if (ends) return;
    // Cancelled, the program still deals with its devices: a reply is taken, an unplug is seen and
    // a profile loads.
    QVERIFY(f.Sync(*f.wheel, EmulatedWheelBase::CommandInterface));
    f.shifter->Unplug();
    QTRY_COMPARE(f.Panel(ShifterLight), QStringLiteral("Disconnected"));
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnLoadProfile")->click();
    QTRY_VERIFY(f.WheelRequests().contains(QStringLiteral("Wheelbase")));  // the load's write-back
  }

  void systemCommandIsLeftToTheDefaultHandling() {
    TWindowFixture f(TWindowFixture::NoDevices());
    bool handled = true;
    QVERIFY(Dispatch(f, {SysCommandMessage, 0xF100, 0, 0}, &handled).isEmpty());
    QVERIFY(!handled);
  }

  void terminationSignalEndsTheSession_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
  }
  void terminationSignalEndsTheSession() {
    QFETCH(int, signalNumber);
    TWindowFixture f(TWindowFixture::NoDevices());
    f.form->SetSysLog(QStringLiteral("working"));
    QCOMPARE(RunProgram([signalNumber] { ::raise(signalNumber); }, 10000), 0);
    f.form.reset();
    const QByteArray log = f.ReadFile(QStringLiteral("application.log"));
    QVERIFY(log.contains("] working\r\n"));
    QVERIFY2(log.endsWith("] " + EndLine(signalNumber).toUtf8() + "\r\n"), log.right(200).constData());
  }

  // nohup, or a shell starting a background job, leaves the signal ignored: so it stays, while the
  // watcher runs and after it goes; the other two are caught and get their default back.
  void ignoredSignalStaysIgnored_data() {
    QTest::addColumn<int>("ignored");
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
  }
  void ignoredSignalStaysIgnored() {
    QFETCH(int, ignored);
    ::signal(ignored, SIG_IGN);
    {
      TTerminationSignalWatcher watcher([](TMessage&) { return true; });
      for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        if (signalNumber == ignored)
          QVERIFY(Disposition(signalNumber) == SIG_IGN);
        else
          QVERIFY(Disposition(signalNumber) != SIG_IGN && Disposition(signalNumber) != SIG_DFL);
      }
    }
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
      QVERIFY(Disposition(signalNumber) == (signalNumber == ignored ? SIG_IGN : SIG_DFL));
    ::signal(ignored, SIG_DFL);
  }

  // Far more signals than the socket holds, before the event loop reads any: the handler neither
  // blocks on the full socket nor changes errno under the code it interrupts, and the whole burst
  // ends the session once.
  void signalBurst() {
    QList<intptr_t> ends;
    TTerminationSignalWatcher watcher([&](TMessage& m) {
      ends << m.LParam;
      return true;
    });
    for (int i = 0; i < 10000; ++i) {
      errno = ERANGE;
      ::raise(SIGTERM);
      if (errno != ERANGE) QFAIL(qPrintable(QStringLiteral("errno changed at signal %1").arg(i)));
    }
    QTRY_COMPARE(ends, QList<intptr_t>{SIGTERM});
    QCoreApplication::processEvents();
    QCOMPARE(ends, QList<intptr_t>{SIGTERM});
  }

  // logind's PrepareForSleep and its sleep lock, from a stand-in for logind on a private bus. The
  // lock holds the sleep back until the devices are let go, and is taken again after the resume;
  // without it the program sleeps and wakes all the same.
  void logindSleep_data() {
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("logind hands out the lock")
        << false
        << QStringList{QStringLiteral("lock taken (sleep, delay)"),  QStringLiteral("PrepareForSleep(true)"),
                       QStringLiteral("devices let go, lock held"), QStringLiteral("lock released"),
                       QStringLiteral("PrepareForSleep(false)"),     QStringLiteral("devices taken up"),
                       QStringLiteral("lock taken (sleep, delay)")};
    QTest::newRow("logind refuses it")
        << true
        << QStringList{QStringLiteral("lock refused"),     QStringLiteral("PrepareForSleep(true)"),
                       QStringLiteral("devices let go, lock not held"), QStringLiteral("PrepareForSleep(false)"),
                       QStringLiteral("devices taken up"),     QStringLiteral("lock refused")};
  }
  void logindSleep() {
    QFETCH(bool, refuse);
    QFETCH(QStringList, expected);
    TPrivateBus bus;
    if (!bus.Start()) QSKIP("No dbus-daemon to start a private bus for the stand-in logind: skipped");
    QDBusConnection listener = bus.Listener();
    QDBusConnection logind = bus.Logind();
    QStringList events;
    TLogindStandIn standIn(events, refuse);
    QVERIFY(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &standIn, QDBusConnection::ExportAllSlots));
    QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    TWindowFixture f;
    QVERIFY(f.Settle());
    TLogindSleepWatcher watcher(listener, [&](TMessage& m) {
      const bool handled = f.form->SystemMessage(m);
      if (f.form->Sleeping() && f.wheel->OpenConnectionCount(EmulatedWheelBase::CommandInterface) == 0)
        events << (standIn.LockHeld() ? QStringLiteral("devices let go, lock held") : QStringLiteral("devices let go, lock not held"));
      if (!f.form->Sleeping() && f.form->CurrentWheelBase()) events << QStringLiteral("devices taken up");
      return handled;
    });
    QVERIFY(watcher.IsWatching());
    QTRY_COMPARE(events, expected.mid(0, 1));
    QTRY_COMPARE(watcher.HoldsSleepLock(), !refuse);
    for (const bool start : {true, false}) {
      const QString prepare = QStringLiteral("PrepareForSleep(%1)").arg(start ? "true" : "false");
      events << prepare;
      QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("PrepareForSleep"));
      signal << start;
      QVERIFY(logind.send(signal));
      // Everything up to the next PrepareForSleep, or to the end.
      const qsizetype next = expected.indexOf(QStringLiteral("PrepareForSleep(false)"), expected.indexOf(prepare) + 1);
      QTRY_COMPARE(events, expected.mid(0, next < 0 ? expected.size() : next));
    }
    QTRY_COMPARE(watcher.HoldsSleepLock(), !refuse);
    // In this platform's words, not in Windows'.
    for (const char* line : {"Received PrepareForSleep(true) from logind", "The system is going to sleep",
                             "Received PrepareForSleep(false) from logind", "The system has woken up"})
      QVERIFY2(f.Logged(QLatin1String(line)), line);
    QVERIFY(!f.Logged(QStringLiteral("Windows is going to hibernate")));
    QVERIFY(f.Settle());
  }
};

QTEST_MAIN(PowerTest)
#include "PowerTest.moc"
