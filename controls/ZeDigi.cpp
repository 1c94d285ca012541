#include "ZeDigi.h"

#include <QMouseEvent>
#include <QPainter>
#include <charconv>
#include <cstring>

TZeDigi::TZeDigi(QWidget *parent) : QWidget(parent)
{
    // Every pixel is ours: no background pass beneath the display.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    for (QImage &glyph : m_glyphs) {
        glyph = QImage(CellWidth, CellHeight, QImage::Format_RGB32);
        glyph.fill(Qt::black);
    }
}

void TZeDigi::setDigiBitmap(const QImage &strip)
{
    m_strip = strip;
    SliceGlyphs();
    repaint();
}

void TZeDigi::setValue(int value)
{
    m_value = value;
    repaint();
}

void TZeDigi::setDigis(int digis)
{
    m_digis = qBound(0, digis, 255);
    repaint();
}

void TZeDigi::SliceGlyphs()
{
    // Cell n of the strip sits at column 9n; a strip too small for a cell leaves
    // that cell black rather than showing a part of it.
    const QImage strip = m_strip.convertToFormat(QImage::Format_RGB32);
    for (int n = 0; n <= UnlitGlyph; ++n) {
        QImage &glyph = m_glyphs[size_t(n)];
        glyph.fill(Qt::black);
        const QRect cell(n * CellPitch, 0, CellWidth, CellHeight);
        if (strip.rect().contains(cell)) {
            QPainter p(&glyph);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, strip, cell.x(), cell.y(), cell.width(), cell.height());
        }
    }
}

void TZeDigi::copyGlyph(QRgb *buffer, qsizetype stride, int glyph, int left) const
{
    // A plain copy of opaque pixels, row by row: what a painter would do, without the
    // painter's set-up on every tick.
    const QImage &from = m_glyphs[size_t(glyph)];
    const int width = qMin(CellWidth, m_backBuffer.width() - left);
    const int height = qMin(CellHeight, m_backBuffer.height() - 1);
    if (width <= 0)
        return;
    const auto *source = reinterpret_cast<const QRgb *>(from.constBits());
    const qsizetype sourceStride = from.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb *target = buffer + stride + left; // row 1
    if (width == CellWidth) {              // every cell but in a display cut short
        for (int y = 0; y < height; ++y, target += stride, source += sourceStride)
            std::memcpy(target, source, CellWidth * sizeof(QRgb));
        return;
    }
    for (int y = 0; y < height; ++y, target += stride, source += sourceStride)
        std::memcpy(target, source, size_t(width) * sizeof(QRgb));
}

void TZeDigi::composeBackBuffer()
{
    // The buffer was filled black when it was made; every cell is drawn anew below,
    // and the rest, the frame and the gaps between the cells, stays black.
    auto *buffer = reinterpret_cast<QRgb *>(m_backBuffer.bits());
    const qsizetype stride = m_backBuffer.bytesPerLine() / qsizetype(sizeof(QRgb));

    // The countdown never shows less than nothing: a negative value reads as 0.
    char digits[16];
    const int n = int(std::to_chars(digits, digits + sizeof digits, qMax(0, m_value)).ptr - digits);
    const int lead = qMax(0, m_digis - n);
    for (int k = 0; k < lead; ++k)
        copyGlyph(buffer, stride, UnlitGlyph, CellPitch * k + 1);
    // Digits beyond the last cell fall outside the buffer: the leading ones stay.
    for (int i = 0; i < n && lead + i < m_digis; ++i)
        copyGlyph(buffer, stride, digits[i] - '0', CellPitch * (lead + i) + 1);
}

void TZeDigi::paintEvent(QPaintEvent *)
{
    const QSize wanted(widthFor(m_digis), DisplayHeight);
    if (size() != wanted)
        resize(wanted);
    if (m_backBuffer.size() != wanted) {
        m_backBuffer = QImage(wanted, QImage::Format_RGB32);
        m_backBuffer.fill(Qt::black);
    }
    composeBackBuffer();
    QPainter(this).drawImage(0, 0, m_backBuffer);
}

void TZeDigi::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
    }
}

void TZeDigi::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (rect().contains(event->position().toPoint()))
            emit OnClick(this);
    }
}
