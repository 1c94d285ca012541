#pragma once
// Tells when the screens change under the windows: a screen added or removed (a monitor
// plugged in or out), or one whose geometry changes (a lower resolution, say). Changes
// that come together are told once, from the event loop, when Qt is done with them all:
// a monitor replaced by another is one change, not a moment with none.

#include <QObject>
#include <functional>

class QScreen;

class TScreenChanges : public QObject
{
public:
    explicit TScreenChanges(std::function<void()> changed);

private:
    void watch(QScreen *screen);
    void tell();

    std::function<void()> m_changed;
    bool m_told = false; // a call is on its way
};
