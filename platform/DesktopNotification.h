#pragma once
// A message to the desktop's notification service: the freedesktop Notifications
// interface on the session bus, which GNOME Shell, KDE Plasma, dunst, mako and others
// serve. Sent without waiting for an answer; where there is no session bus or no
// service, nothing happens and nothing is said.

#include <QString>

struct DesktopNotification {
    QString appName;
    QString appIcon;      // an icon name of the icon theme
    QString desktopEntry; // the menu entry's id, without ".desktop"
    QString soundName;    // a name of the freedesktop sound naming
    QString summary;
    QString body;
};

// The bus is looked up at the first call, not before (see SessionBus.h for which bus).
void sendDesktopNotification(const DesktopNotification &notification);
