/*
 * Paints a rectangular frame whose light and dark edges make it look raised or sunken. The setters
 * store a value and repaint synchronously, and paintEvent works everything out again from the
 * stored fields, so no derived state has to be kept in step. The edge drawing itself is a free
 * function that needs nothing but a painter and a rectangle.
 */
#include "ZeBevel.h"

#include <QPainter>

QRect frame3D(QPainter &painter, QRect rect, const QColor &topLeft, const QColor &bottomRight,
              int width)
{
    QRect frame = rect;
    for (int i = 0; i < width && frame.width() > 0 && frame.height() > 0; ++i) {
        const int w = frame.width();
        const int h = frame.height();
        // Top-left first; the bottom-right edges then overdraw the corner at bottom left.
        painter.fillRect(QRect(frame.left(), frame.top(), 1, h), topLeft);
        painter.fillRect(QRect(frame.left(), frame.top(), w - 1, 1), topLeft);
        painter.fillRect(QRect(frame.right(), frame.top(), 1, h), bottomRight);
        painter.fillRect(QRect(frame.left(), frame.bottom(), w, 1), bottomRight);
        frame.adjust(1, 1, -1, -1);
    }
    // The inset is the full width even if the loop stopped early: a 3 x 3 rect with width 2 comes
    // back with width -1, so check for an empty result.
    return rect.adjusted(width, width, -width, -width);
}

TZeBevel::TZeBevel(QWidget *parent) : QWidget(parent)
{
    resize(DefaultWidth, DefaultHeight);
}

TZeBevel::~TZeBevel() = default;

void TZeBevel::setStyle(TBevelStyle style)
{
    m_style = style;
    repaint();
}

void TZeBevel::setFaceColor(TColor color)
{
    m_faceColor = color;
    repaint();
}

void TZeBevel::setShadowColor(TColor color)
{
    m_shadowColor = color;
    repaint();
}

void TZeBevel::setHighlightColor(TColor color)
{
    m_highlightColor = color;
    repaint();
}

void TZeBevel::setTransparent(bool transparent)
{
    m_transparent = transparent;
    repaint();
}

void TZeBevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), colorToQColor(m_faceColor));
    // Raised puts the highlight on the top and left edges, lowered swaps the two colours.
    const bool raised = m_style == bsRaised;
    const QColor topLeft = colorToQColor(raised ? m_highlightColor : m_shadowColor);
    const QColor bottomRight = colorToQColor(raised ? m_shadowColor : m_highlightColor);
    frame3D(painter, rect(), topLeft, bottomRight, 1);
}
