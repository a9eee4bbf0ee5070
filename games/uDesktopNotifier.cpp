#include "games/uDesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace brevak {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

void TDesktopNotifier::Notify(const QString& summary, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage message = QDBusMessage::createMethodCall(Service, QStringLiteral("/org/freedesktop/Notifications"),
                                                        Service, QStringLiteral("Notify"));
  // app name, id to replace (none), icon, summary, body, actions, hints, time-out (the server's).
  message << QStringLiteral("Brevak Configuration") << 0u << QStringLiteral("brevak-config") << summary << body
          << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("brevak-config")}} << -1;
  // Sent without waiting: no answer is needed, and with no service the bus's error answer is dropped.
  bus.send(message);
}

}  // namespace brevak
