#pragma once
// Whether a control shows that it has the keyboard focus. The mark shows only once the
// keyboard has brought the focus there (Tab or Shift+Tab), as a browser's :focus-visible
// does: someone who only uses the mouse never sees it. A focus given back when the window
// is active again keeps the way it came; a press of the mouse on the control hides it.
// A control keeps one, feeds it its focus and press events, and draws the mark while
// shown() holds; the functions that return bool say whether that changed.

#include <QPainter>
#include <QWidget>

class TFocusMark
{
public:
    bool focusIn(const QWidget *control, Qt::FocusReason reason)
    {
        const bool before = shown(control);
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_byKeyboard = true;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_byKeyboard = false;
        return shown(control) != before;
    }

    // Called as the control loses the focus: true when the mark was shown.
    bool focusOut() const { return m_byKeyboard; }

    bool pointerUsed(const QWidget *control)
    {
        const bool before = shown(control);
        m_byKeyboard = false;
        return shown(control) != before;
    }

    bool shown(const QWidget *control) const { return m_byKeyboard && control->hasFocus(); }

    // The mark itself: a one-pixel white frame along the control's edge.
    static void draw(QPainter &painter, const QRect &rect)
    {
        painter.save();
        painter.setPen(Qt::white);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }

private:
    bool m_byKeyboard = false;
};
