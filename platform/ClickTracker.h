#pragma once
// A click as the program's controls take it: the left button pressed on the control
// and released over it. Another button pressed meanwhile does not cancel it. From the
// keyboard, Enter or Space with no modifier.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>

// Whether a key press does what a click does: Enter (either) or Space, unmodified.
inline bool clicksByKey(const QKeyEvent *event)
{
    const int key = event->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class TClickTracker
{
public:
    // True when the press is the start of a click.
    bool press(const QMouseEvent *event)
    {
        if (event->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        return true;
    }

    // True when the release ends a click: the pressed button let go over `area`.
    bool release(const QMouseEvent *event, const QRect &area)
    {
        if (event->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        return area.contains(event->position().toPoint());
    }

private:
    bool m_pressed = false;
};
