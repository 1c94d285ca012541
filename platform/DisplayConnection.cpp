#include "DisplayConnection.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

xcb_connection_t *displayConnection()
{
    // Qt answers the X11 interface on other platforms too, with no connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int displayConnectionFd()
{
    xcb_connection_t *connection = displayConnection();
    return connection ? xcb_get_file_descriptor(connection) : -1;
}
