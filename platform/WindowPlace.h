#pragma once
// Where the program's top-level windows stand on the screen, as far as it can know.

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// What the windows are placed by when Qt reports no screen (while every monitor is
// unplugged, say): a screen of this size at the origin, as the fonts then take the
// reference resolution.
constexpr QSize StandInScreenSize(640, 480);

// The primary screen's geometry, or the stand-in's when there is no screen.
QRect primaryScreenGeometry();

// True when no part of `rect` lies on any screen Qt reports. False while it reports none:
// with nothing to judge by, a place is left as it is.
bool offEveryScreen(const QRect &rect);

// False under Wayland, where a client is never told where its windows are.
bool windowPlacesKnown();

// Where a top-level window's frame stands: from the X server where it can tell (a shown
// window under X11), else Qt's record. Asks nothing of the window manager: a request to
// move, even to the place the window has, makes sway centre it again.
QPoint windowPlace(const QWidget *window);

// A point of the X server's (device pixels) in Qt's logical coordinates on `screen`:
// where the user scales the windows (QT_SCALE_FACTOR=2, say) the program places them,
// and keeps their place, in logical pixels, half the X server's.
QPoint toLogical(QPoint device, const QScreen *screen);
