#pragma once
// Dragging a borderless window by its own surface, as one drags a title bar:
// the window manager moves it where it offers that, else the window follows the
// pointer until the button is released.

#include <QPoint>

class QWidget;
class QMouseEvent;

class TWindowDrag
{
public:
    explicit TWindowDrag(QWidget *window) : m_window(window) {}

    // Feed the window's own mouse events; each returns true when it took the event.
    bool press(QMouseEvent *event);
    bool move(QMouseEvent *event);
    bool release(QMouseEvent *event);

private:
    QWidget *m_window;
    bool m_following = false;
    QPoint m_grabOffset;
};
