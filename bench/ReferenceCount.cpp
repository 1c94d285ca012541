#include "ReferenceCount.h"

#include <QFont>
#include <QPainter>

qint64 referenceCount(qint64 targetMSecs, qint64 nowMSecs)
{
    const qint64 left = targetMSecs - nowMSecs;
    return left <= 0 ? 0 : (left + 500) / 1000;
}

void drawReferenceCount(QPainter &painter, qint64 count)
{
    const QRect all(0, 0, ReferenceWidth, ReferenceHeight);
    painter.fillRect(all, Qt::black);
    // A font every test machine has, at a pixel size, so that the probe's copy of
    // this picture comes out pixel for pixel the same.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(0, 255, 156));
    painter.drawText(all.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(count));
}
