#include "WindowPlace.h"

#include "DisplayConnection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <optional>

#include <cstdlib>
#include <xcb/xcb.h>

namespace
{
// The client's top-left corner on its root window, from the X server itself, in Qt's
// logical coordinates.
std::optional<QPoint> clientPlaceOnX(const QWidget *window)
{
    xcb_connection_t *connection = displayConnection();
    const QWindow *handle = window->windowHandle();
    if (!connection || !handle)
        return std::nullopt;
    // The window's own id: the widget's copy is stale once the on-top switch has
    // re-created the platform window.
    const auto id = static_cast<xcb_window_t>(handle->winId());
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (!place)
        return std::nullopt;
    const QPoint result(place->dst_x, place->dst_y);
    std::free(place);
    return toLogical(result, handle->screen());
}
} // namespace

QPoint toLogical(QPoint device, const QScreen *screen)
{
    // Qt scales about the screen's top-left corner, which keeps its coordinates.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (!screen || ratio == 1.0)
        return device;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (QPointF(device - origin) / ratio).toPoint();
}

QRect primaryScreenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(QPoint(0, 0), StandInScreenSize);
}

bool offEveryScreen(const QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return false;
    for (const QScreen *screen : screens)
        if (screen->geometry().intersects(rect))
            return false;
    return true;
}

bool windowPlacesKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QPoint windowPlace(const QWidget *window)
{
    if (window->isWindow() && window->isVisible() && window->testAttribute(Qt::WA_WState_Created))
        if (const auto client = clientPlaceOnX(window))
            return window->pos() + (*client - window->geometry().topLeft());
    return window->pos();
}
