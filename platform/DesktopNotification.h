#pragma once
// A message to the desktop's notification service: the freedesktop Notifications
// interface on the session bus, which GNOME Shell, KDE Plasma, dunst, mako and others
// serve. Sent without waiting for an answer; where there is no session bus or no
// service, nothing happens and nothing is said.

#include <QString>
#include <functional>

struct DesktopNotification {
    QString appName;
    QString appIcon;      // an icon name of the icon theme
    QString desktopEntry; // the menu entry's id, without ".desktop"
    QString soundName;    // a name of the freedesktop sound naming; none when empty
    QString summary;
    QString body;
    // The service is to play no sound: the program plays it itself.
    bool suppressSound = false;
};

// The bus is looked up at the first call, not before (see SessionBus.h for which bus).
void sendDesktopNotification(const DesktopNotification &notification);

// Asks the service, without waiting for it, whether it plays the sound a notification
// names (the "sound" capability: GNOME Shell's does; dunst, mako, KDE Plasma's do not).
// `answer` is called once, from the event loop: true where the service says so; false
// where it says otherwise, where there is no bus or no service, and where no answer has
// come within NotificationAnswerMSecs.
void askWhetherNotificationsPlaySound(std::function<void(bool)> answer);
constexpr int NotificationAnswerMSecs = 500;
