#include "KeptPlace.h"

#include "WindowPlace.h"

#include <QWidget>

QPoint TKeptPlace::place() const
{
    if (!m_shown)
        return m_window->pos(); // nothing but the program has placed it
    if (!m_placeAtPress && !m_settledAt)
        return m_shownAt;
    const QPoint now =
        m_window->isVisible() ? windowPlace(m_window) : m_hiddenAt.value_or(m_window->pos());
    if ((m_placeAtPress && now != *m_placeAtPress) || (m_settledAt && now != *m_settledAt))
        return now;
    return m_shownAt;
}

void TKeptPlace::showing()
{
    m_shownAt = place();
    m_shown = true;
    m_placeAtPress.reset();
    m_settledAt.reset();
}

void TKeptPlace::hiding()
{
    // Learn where the window was left while it is still there to ask.
    if (m_placeAtPress || m_settledAt)
        m_hiddenAt = windowPlace(m_window);
}

void TKeptPlace::pressed()
{
    if (!m_placeAtPress)
        m_placeAtPress = windowPlace(m_window);
}

void TKeptPlace::placedAt(QPoint place)
{
    // Until it is shown, the window's own place is the one kept.
    if (!m_shown)
        return;
    m_shownAt = place;
    m_placeAtPress.reset();
    m_settledAt.reset();
    m_hiddenAt.reset();
}

bool TKeptPlace::settle()
{
    if (m_settledAt || !m_shown || !m_window->isVisible())
        return false;
    m_settledAt = windowPlace(m_window);
    return true;
}
