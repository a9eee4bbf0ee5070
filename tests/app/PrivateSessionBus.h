#pragma once
// A session bus of the test's own (dbus-daemon), with a runtime folder of its own for lock files:
// nothing a test does reaches the user's session or another test running at the same time.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace brevak::testkit {

class TPrivateSessionBus {
 public:
  // Starts the bus and points DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR of this process (and the
  // processes it starts) at it. Available() is false where there is no dbus-daemon.
  TPrivateSessionBus() {
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toLocal8Bit());
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) return;
    FDaemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!FDaemon.waitForStarted() || !FDaemon.waitForReadyRead(10000)) return;
    FAddress = QString::fromUtf8(FDaemon.readLine().trimmed());
    qputenv("DBUS_SESSION_BUS_ADDRESS", FAddress.toUtf8());
  }
  ~TPrivateSessionBus() {
    FDaemon.kill();
    FDaemon.waitForFinished();
  }
  TPrivateSessionBus(const TPrivateSessionBus&) = delete;
  TPrivateSessionBus& operator=(const TPrivateSessionBus&) = delete;

  bool Available() const { return !FAddress.isEmpty(); }
  QString Address() const { return FAddress; }
  QString RuntimeFolder() const { return FRuntime.path(); }

 private:
  QTemporaryDir FRuntime;
  QProcess FDaemon;
  QString FAddress;
};

}  // namespace brevak::testkit
