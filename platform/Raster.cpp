#include "Raster.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QVarLengthArray>

namespace
{
void rasterOpDraw(QPainter &painter, QPoint at, const QImage &src, QPainter::CompositionMode op)
{
    if (src.isNull())
        return;
    painter.save();
    painter.setCompositionMode(op);
    painter.drawImage(at, src);
    painter.restore();
}
} // namespace

void xorDraw(QPainter &painter, QPoint at, const QImage &src)
{
    rasterOpDraw(painter, at, src, QPainter::RasterOp_SourceXorDestination);
}

void andDraw(QPainter &painter, QPoint at, const QImage &src)
{
    rasterOpDraw(painter, at, src, QPainter::RasterOp_SourceAndDestination);
}

QImage stretchNearest(const QImage &src, int width, int height)
{
    if (src.isNull() || width <= 0 || height <= 0)
        return QImage();
    const QImage source = src.convertToFormat(QImage::Format_RGB32);
    const qint64 sw = source.width();
    const qint64 sh = source.height();
    QImage out(width, height, QImage::Format_RGB32);
    QVarLengthArray<int, 256> columns(width);
    for (int x = 0; x < width; ++x)
        columns[x] = int((2 * x + 1) * sw / (2 * qint64(width)));
    for (int y = 0; y < height; ++y) {
        const int sy = int((2 * y + 1) * sh / (2 * qint64(height)));
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = in[columns[x]];
    }
    return out;
}

QFont aliasedFont(QFont font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    return font;
}

void drawTextCell(QPainter &painter, int x, int y, const QString &text)
{
    const QFontMetrics metrics(painter.font(), painter.device());
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    painter.restore();
}

QImage textMask(const QFont &font, const QString &text, const QPaintDevice *device)
{
    const QFontMetrics metrics(font, device);
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    if (width <= 0 || height <= 0)
        return QImage();
    QImage canvas(width, height, QImage::Format_RGB32);
    if (device) {
        // Same resolution as the target, so a font sized in points gets the same pixels.
        canvas.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        canvas.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    }
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(aliasedFont(font));
        painter.setPen(Qt::black);
        drawTextCell(painter, 0, 0, text);
    }
    return canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}
