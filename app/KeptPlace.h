#pragma once
// The place the strip keeps for its settings file. A place the window manager chose itself
// (sway centres every floating window) is not the user's, and before the window manager
// has placed the strip the X server answers the place of a frame not yet moved (0,0, say).
// So the strip keeps the place it was shown at until it has moved: since the user pressed
// on it (a drag), or since its first tick, by when the window manager has placed it (a
// move the window manager makes for the user, by the keyboard, say).

#include <QPoint>
#include <optional>

class QWidget;

class TKeptPlace
{
public:
    explicit TKeptPlace(const QWidget *window) : m_window(window) {}

    // The place to keep now: before the window is first shown, wherever the program
    // put it.
    QPoint place() const;
    // Told just before the window is shown, or hidden.
    void showing();
    void hiding();
    // A press of the left button on the window.
    void pressed();
    // Told when the program itself has moved the window to `place` (off every screen, it
    // was brought back): from then on the place is kept as if the window had been shown
    // there.
    void placedAt(QPoint place);
    // At a tick: true the first time since the window was shown or placed, when its place
    // is taken as settled.
    bool settle();

private:
    const QWidget *m_window;
    bool m_shown = false;
    QPoint m_shownAt;
    // Where the window stood when the user first pressed on it since it was shown, at its
    // first tick since then, and when it was last hidden.
    std::optional<QPoint> m_placeAtPress;
    std::optional<QPoint> m_settledAt;
    std::optional<QPoint> m_hiddenAt;
};
