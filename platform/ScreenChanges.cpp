#include "ScreenChanges.h"

#include <QGuiApplication>
#include <QScreen>

TScreenChanges::TScreenChanges(std::function<void()> changed) : m_changed(std::move(changed))
{
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        tell();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TScreenChanges::tell);
}

void TScreenChanges::watch(QScreen *screen)
{
    // The whole screen: what panels take of it (the available geometry) is still on it.
    connect(screen, &QScreen::geometryChanged, this, &TScreenChanges::tell);
}

void TScreenChanges::tell()
{
    if (m_told)
        return;
    m_told = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_told = false;
            m_changed();
        },
        Qt::QueuedConnection);
}
