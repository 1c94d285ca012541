#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace
{
QDBusMessage serviceCall(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), method);
    // A service that is not running is not started for us.
    call.setAutoStartService(false);
    return call;
}
} // namespace

void sendDesktopNotification(const DesktopNotification &notification)
{
    // Qt's own connection to the session bus, which its accessibility bridge has
    // usually made at start-up already.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = serviceCall(QStringLiteral("Notify"));
    QVariantMap hints{{QStringLiteral("desktop-entry"), notification.desktopEntry}};
    if (!notification.soundName.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notification.soundName);
    if (notification.suppressSound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    call << notification.appName << uint(0) << notification.appIcon << notification.summary
         << notification.body << QStringList() << hints << int(-1);
    // No reply is awaited: nothing depends on the id the service gives, and an error
    // (no service on the bus) is nothing to tell the user about.
    bus.send(call);
}

void askWhetherNotificationsPlaySound(std::function<void(bool)> answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Answered from the event loop all the same, as a caller may rely on.
        QTimer::singleShot(0, [answer = std::move(answer)] { answer(false); });
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(serviceCall(QStringLiteral("GetCapabilities")), NotificationAnswerMSecs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [answer = std::move(answer)](QDBusPendingCallWatcher *call) {
                         const QDBusPendingReply<QStringList> reply = *call;
                         answer(!reply.isError() &&
                                reply.value().contains(QStringLiteral("sound")));
                         call->deleteLater();
                     });
}
