/*
 * A press either hands the drag to the window system, after which move() and release() decline
 * events, or starts following the pointer here.
 */
#include "WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool TWindowDrag::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    QWindow *handle = m_window->windowHandle();
    if (handle && handle->startSystemMove()) {
        m_following = false;
    } else {
        m_following = true;
        // Pointer (150, 120) on a frame at (100, 100) gives (50, 20); a pointer at (160, 125) then
        // moves the frame to (110, 105).
        m_grabOffset = event->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
    }
    event->accept();
    return true;
}

bool TWindowDrag::move(QMouseEvent *event)
{
    if (!m_following || !(event->buttons() & Qt::LeftButton))
        return false;
    m_window->move(event->globalPosition().toPoint() - m_grabOffset);
    event->accept();
    return true;
}

bool TWindowDrag::release(QMouseEvent *event)
{
    if (!m_following || event->button() != Qt::LeftButton)
        return false;
    m_following = false;
    event->accept();
    return true;
}
