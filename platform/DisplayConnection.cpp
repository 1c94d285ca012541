#include "DisplayConnection.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

int displayConnectionFd()
{
    // Qt answers the X11 interface on other platforms too, with no connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return -1;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    return connection ? xcb_get_file_descriptor(connection) : -1;
}
