#include "ZeDigi.h"

#include "AccessibleFactory.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <charconv>
#include <cstring>

namespace
{
// What assistive technology sees of the display: a label, named by its owner, whose
// text is the count in words. The text is made when it is asked for; no event goes
// out per tick, so a screen reader is never made to speak once a second.
class TZeDigiAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TZeDigiAccessible(TZeDigi *digi) : QAccessibleWidget(digi, QAccessible::StaticText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // The words are read only: no selection, no caret, no places on the screen.
    QString text(int startOffset, int endOffset) const override
    {
        return words().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(words().size()); }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Both bases have a text(): keep the widget's (name, description) beside this one.
    using QAccessibleWidget::text;

private:
    QString words() const { return TZeDigi::spokenText(static_cast<TZeDigi *>(widget())->Value()); }
};
} // namespace

TZeDigi::TZeDigi(QWidget *parent) : QWidget(parent)
{
    installAccessibleFactory<TZeDigi, TZeDigiAccessible>();
    // Every pixel is ours: no background pass beneath the display.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_composed.fill(-1);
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

QString TZeDigi::spokenText(int value)
{
    const int shown = qMax(0, value);
    // English in the source, singular and plural; a translation gives each its own
    // plural forms.
    return shown == 1 ? QCoreApplication::translate("TZeDigi", "%n second left", nullptr, shown)
                      : QCoreApplication::translate("TZeDigi", "%n seconds left", nullptr, shown);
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
    m_composed.fill(-1);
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
    for (int y = 0; y < height; ++y, target += stride, source += sourceStride)
        std::memcpy(target, source, size_t(width) * sizeof(QRgb));
}

void TZeDigi::composeBackBuffer()
{
    // The buffer was filled black when it was made; every cell whose glyph changed is
    // drawn anew below, and the rest, the frame and the gaps between the cells, stays
    // black.
    auto *buffer = reinterpret_cast<QRgb *>(m_backBuffer.bits());
    const qsizetype stride = m_backBuffer.bytesPerLine() / qsizetype(sizeof(QRgb));

    // The countdown never shows less than nothing: a negative value reads as 0.
    char digits[16];
    const int n = int(std::to_chars(digits, digits + sizeof digits, qMax(0, m_value)).ptr - digits);
    const int lead = qMax(0, m_digis - n);
    const auto put = [&](int cell, int glyph) {
        if (m_composed[size_t(cell)] == glyph)
            return;
        m_composed[size_t(cell)] = qint8(glyph);
        copyGlyph(buffer, stride, glyph, CellPitch * cell + 1);
    };
    for (int k = 0; k < lead; ++k)
        put(k, UnlitGlyph);
    // Digits beyond the last cell fall outside the buffer: the leading ones stay.
    for (int i = 0; i < n && lead + i < m_digis; ++i)
        put(lead + i, digits[i] - '0');
}

void TZeDigi::paintEvent(QPaintEvent *)
{
    const QSize wanted(widthFor(m_digis), DisplayHeight);
    if (size() != wanted)
        resize(wanted);
    if (m_backBuffer.size() != wanted) {
        m_backBuffer = QImage(wanted, QImage::Format_RGB32);
        m_backBuffer.fill(Qt::black);
        m_composed.fill(-1);
    }
    composeBackBuffer();
    QPainter(this).drawImage(0, 0, m_backBuffer);
}

void TZeDigi::mousePressEvent(QMouseEvent *event)
{
    if (m_click.press(event))
        event->accept();
}

void TZeDigi::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect()))
        emit OnClick(this);
}
