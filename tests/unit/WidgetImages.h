#pragma once
// What a widget looks like, three ways: rendered into a picture, grabbed from its own
// backing store, and read from the screen; a window shown and settled so that the paints
// it counts from then on are the test's own; and the application's palette changed for a
// while.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QWidget>

// The widget painted into a picture of `size` (its own where none is given), over magenta
// so that what it leaves unpainted shows.
inline QImage rendered(QWidget &widget, QSize size = QSize())
{
    QImage image(size.isValid() ? size : widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// The widget as its window's backing store holds it.
inline QImage grabbed(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The window as the screen shows it.
inline QImage onScreen(QWidget &window)
{
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Shows the window and lets its first paints pass; false when it was never exposed.
[[nodiscard]] inline bool showSettled(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// The application's palette with one colour changed, until the end of the scope.
class PaletteChanged
{
public:
    PaletteChanged(QPalette::ColorRole role, const QColor &colour)
        : m_before(QGuiApplication::palette())
    {
        QPalette other = m_before;
        other.setColor(role, colour);
        QGuiApplication::setPalette(other);
    }
    ~PaletteChanged() { QGuiApplication::setPalette(m_before); }
    PaletteChanged(const PaletteChanged &) = delete;
    PaletteChanged &operator=(const PaletteChanged &) = delete;

private:
    QPalette m_before;
};
