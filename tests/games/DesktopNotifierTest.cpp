// The desktop notification as it reaches a notification service on a session bus of the test's
// own (a private dbus-daemon): the method, and each argument in its D-Bus type.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include "games/uDesktopNotifier.h"

namespace brevak {
namespace {

class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList received;

 public slots:
  // With ExportAllSlots, Qt D-Bus builds the method's signature from these parameter types, so the
  // call reaches this slot only if the notifier sends arguments of exactly these D-Bus types.
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int timeout) {
    // Of the hints, only "desktop-entry" is recorded.
    received << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                    .arg(app)
                    .arg(replaces)
                    .arg(icon, summary, body, actions.join(','), hints.value("desktop-entry").toString())
                    .arg(timeout);
    return 1;
  }
};

TEST(DesktopNotifier, CallsTheNotificationServiceOnTheSessionBus) {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  // Skipped, not failed, where no dbus-daemon is installed.
  if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  QProcess bus;
  // --nofork keeps the daemon a child that kill() can stop; --print-address=1 writes the bus
  // address to stdout.
  bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  ASSERT_TRUE(bus.waitForStarted());
  ASSERT_TRUE(bus.waitForReadyRead(10000));
  const QByteArray address = bus.readLine().trimmed();
  // Must be set before any session-bus use, so that the notifier's session bus is this private
  // one.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);

  int argc = 1;
  char name[] = "games_notifier_test";
  char* argv[] = {name, nullptr};
  // The event loop that processEvents drives needs an application object.
  QCoreApplication app(argc, argv);
  {
    // A named connection of its own, so the service is a separate bus client from the one the
    // notifier uses.
    QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("service"));
    FakeNotifications notifications;
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                       QDBusConnection::ExportAllSlots));
    TDesktopNotifier().Notify(QStringLiteral("rally2 started"), QStringLiteral("Switched to \"Rally 540\"."));
    const QDeadlineTimer patience(10000);
    while (notifications.received.isEmpty() && !patience.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(notifications.received,
              QStringList{"Brevak Configuration|0|brevak-config|rally2 started|Switched to \"Rally 540\".||brevak-config|-1"});
  }
  // Runs after the scope has destroyed the exported object, then the daemon is stopped and reaped.
  QDBusConnection::disconnectFromBus(QStringLiteral("service"));
  bus.kill();
  bus.waitForFinished();
}

}  // namespace
}  // namespace brevak

#include "DesktopNotifierTest.moc"
