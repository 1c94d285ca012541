#include "ZeDigi.h"

#include "AccessibleFactory.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <charconv>
#include <cstring>

namespace
{
// What assistive technology sees of the display: a button, named by its owner, whose
// text is the count in words, and whose description says the same for a screen reader
// that announces the display as it takes the keyboard focus; its press action clicks it.
// The words are made when they are asked for; no event goes out per tick, so a screen
// reader is never made to speak once a second. Each character has its place on the
// screen (the digits their cells, the other words the whole display), so that a screen
// reader's review of the screen finds the words where the count is drawn.
class TZeDigiAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TZeDigiAccessible(TZeDigi *digi) : QAccessibleWidget(digi, QAccessible::Button) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // A press is a click, and no click reaches a window while a modal dialog of
        // another window is open. The click comes once the request has its answer: what
        // it opens may run a loop of its own.
        const QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == widget()->window())
            QMetaObject::invokeMethod(
                widget(),
                [digi = QPointer<TZeDigi>(static_cast<TZeDigi *>(widget()))] {
                    if (digi)
                        digi->click();
                },
                Qt::QueuedConnection);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return words();
        return QAccessibleWidget::text(t);
    }

    // The words are read only: no selection, no caret.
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
    QRect characterRect(int offset) const override
    {
        const QRect place = digi()->spokenCharacterRect(offset);
        if (place.isEmpty())
            return {};
        return QRect(digi()->mapToGlobal(place.topLeft()), place.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return digi()->spokenOffsetAt(digi()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    const TZeDigi *digi() const { return static_cast<const TZeDigi *>(widget()); }
    QString words() const { return TZeDigi::spokenText(digi()->Value()); }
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

void TZeDigi::click()
{
    emit OnClick(this);
}

QString TZeDigi::shownNumber() const
{
    // The countdown never shows less than nothing: a negative value reads as 0.
    return QString::number(qMax(0, m_value));
}

QRect TZeDigi::spokenCharacterRect(int offset) const
{
    const QString words = spokenText(m_value);
    if (offset < 0 || offset >= words.size())
        return {};
    const QString number = shownNumber();
    const int at = int(words.indexOf(number));
    if (at < 0 || offset < at || offset >= at + number.size())
        return rect();
    const int cell = leadCells(int(number.size())) + offset - at;
    if (cell >= m_digis)
        return {};
    return QRect(CellPitch * cell + 1, 1, CellWidth, CellHeight) & rect();
}

int TZeDigi::spokenOffsetAt(const QPoint &point) const
{
    if (!rect().contains(point))
        return -1;
    const QString words = spokenText(m_value);
    const QString number = shownNumber();
    const int at = int(words.indexOf(number));
    if (at >= 0)
        for (int i = at; i < at + number.size(); ++i)
            if (spokenCharacterRect(i).contains(point))
                return i;
    // Off the digits: the first word around the number, before it or after it.
    if (at != 0)
        return 0;
    int first = int(number.size());
    while (first < words.size() && words.at(first).isSpace())
        ++first;
    return first < words.size() ? first : 0;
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
    QPainter painter(this);
    painter.drawImage(0, 0, m_backBuffer);
    if (m_focusMark.shown(this))
        TFocusMark::draw(painter, rect());
}

void TZeDigi::mousePressEvent(QMouseEvent *event)
{
    if (m_focusMark.pointerUsed(this))
        update();
    if (m_click.press(event))
        event->accept();
}

void TZeDigi::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect()))
        click();
}

void TZeDigi::keyPressEvent(QKeyEvent *event)
{
    // Enter or Space does what a click does, once however long the key is held.
    if (clicksByKey(event)) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TZeDigi::focusInEvent(QFocusEvent *event)
{
    // Drawn anew only where the mark comes or goes: a focus the mouse user never sees
    // costs no paint.
    if (m_focusMark.focusIn(this, event->reason()))
        update();
    QWidget::focusInEvent(event);
}

void TZeDigi::focusOutEvent(QFocusEvent *event)
{
    if (m_focusMark.focusOut())
        update();
    QWidget::focusOutEvent(event);
}
