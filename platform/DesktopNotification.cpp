#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

void sendDesktopNotification(const DesktopNotification &notification)
{
    // Qt's own connection to the session bus, which its accessibility bridge has
    // usually made at start-up already.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), notification.desktopEntry},
        {QStringLiteral("sound-name"), notification.soundName},
    };
    call << notification.appName << uint(0) << notification.appIcon << notification.summary
         << notification.body << QStringList() << hints << int(-1);
    // A service that is not running is not started for us.
    call.setAutoStartService(false);
    // No reply is awaited: nothing depends on the id the service gives, and an error
    // (no service on the bus) is nothing to tell the user about.
    bus.send(call);
}
