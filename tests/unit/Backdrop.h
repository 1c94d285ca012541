#pragma once
// A parent that paints a pattern no control colour can be mistaken for, so whatever
// a control leaves unpainted shows. backdropImage() is the same pattern as a picture.

#include <QImage>
#include <QPainter>
#include <QWidget>

inline QRgb backdropPixel(int x, int y)
{
    return ((x / 3 + y / 2) % 2) ? qRgb(20, 200, 40) : qRgb(250, 230, 10);
}

inline QImage backdropImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, backdropPixel(x, y));
    return image;
}

class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).drawImage(0, 0, backdropImage(size()));
    }
};
