/*
 * Draws a caption in one of three styles: ringed in a border colour, ringed and filled with a
 * picture, or filled with a horizontal colour gradient, each with an optional shadow beneath. The
 * free functions do the drawing at a given point; paintEvent sets up font and pen, then layers
 * them from the shadow upwards. The gradient goes through a colour table that must be rebuilt
 * whenever either end colour changes, while the other settings are read afresh at each paint. Most
 * setters skip equal values and repaint only if the current style shows the change.
 */
#include "ZeGradLabel.h"

#include "MulDiv.h"
#include "Raster.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

// Four copies shifted one pixel diagonally form the ring, and the copy in the painter's own pen
// goes last to cover their middle. The caller chooses the letter colour through that pen, which is
// restored before the last copy.
void DrawOutlinedText(QPainter &canvas, int x, int y, const QString &text, const QColor &color)
{
    const QPen fontPen = canvas.pen();
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.setPen(color);
    drawTextCell(canvas, x + 1, y + 1, text);
    drawTextCell(canvas, x - 1, y + 1, text);
    drawTextCell(canvas, x - 1, y - 1, text);
    drawTextCell(canvas, x + 1, y - 1, text);
    canvas.setPen(fontPen);
    drawTextCell(canvas, x, y, text);
}

// The shadow goes first so that the text covers it where they overlap. Offsets of 0 hide it
// entirely.
void DrawShadowedText(QPainter &canvas, int x, int y, const QString &text, const QColor &color,
                      int dx, int dy)
{
    const QPen fontPen = canvas.pen();
    canvas.setBackgroundMode(Qt::TransparentMode);
    canvas.setPen(color);
    drawTextCell(canvas, x + dx, y + dy, text);
    canvas.setPen(fontPen);
    drawTextCell(canvas, x, y, text);
}

void DrawTexturedText(QPainter &canvas, int x, int y, const QString &text, const QImage &picture)
{
    const QImage mask = textMask(canvas.font(), text, canvas.device());
    if (mask.isNull())
        return;
    // One stretched copy for both XOR passes, so they cancel outside the glyphs.
    const QImage fill = stretchNearest(picture, mask.width(), mask.height());
    if (fill.isNull())
        return;
    // The painter combines straight into the target, which already holds everything
    // drawn beneath the text: background ^ fill, glyphs to 0, then ^ fill again.
    const QPoint at(x, y);
    // For a background byte 0x0F and a fill byte 0x35, the first pass gives 0x3A. Outside the
    // glyphs the last pass turns that back into 0x0F; inside, the mask has made it 0, so 0x35
    // remains.
    xorDraw(canvas, at, fill);
    andDraw(canvas, at, mask);
    xorDraw(canvas, at, fill);
}

TZeGradLabel::TZeGradLabel(QWidget *parent) : QWidget(parent)
{
    resize(DefaultWidth, DefaultHeight);
    setFont(QFont(QStringLiteral("Arial"), 26, QFont::Bold));
    // The colour setters return early on an unchanged value, so the table has to be filled here
    // for the initial colours.
    BuildColorTable();
}

TZeGradLabel::~TZeGradLabel() = default;

void TZeGradLabel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    repaint();
}

void TZeGradLabel::setFontColor(TColor color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    repaint();
}

void TZeGradLabel::setBorderColor(TColor color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    if (m_txType != TyGradient) // the gradient style draws no ring
        repaint();
}

void TZeGradLabel::setShadow(bool shadow)
{
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    repaint();
}

void TZeGradLabel::setShadowColor(TColor color)
{
    if (color == m_shadowColor)
        return;
    m_shadowColor = color;
    if (m_shadow)
        repaint();
}

// Images are not compared, so each call repaints, whatever the style.
void TZeGradLabel::setTexture(const QImage &texture)
{
    m_texture = texture;
    repaint();
}

void TZeGradLabel::setStartColor(TColor color)
{
    if (color == m_startColor)
        return;
    m_startColor = color;
    // Rebuilt in every style, so that a later switch to the gradient finds the table current.
    BuildColorTable();
    if (m_txType == TyGradient)
        repaint();
}

void TZeGradLabel::setEndColor(TColor color)
{
    if (color == m_endColor)
        return;
    m_endColor = color;
    BuildColorTable();
    if (m_txType == TyGradient)
        repaint();
}

void TZeGradLabel::setTxType(TextureType type)
{
    if (type == m_txType)
        return;
    m_txType = type;
    repaint();
}

void TZeGradLabel::setShadowDeep(int deep)
{
    // A depth out of range is ignored, not clamped: the old one stays.
    if (deep < 0 || deep > MaxShadowDeep || deep == m_shadowDeep)
        return;
    m_shadowDeep = deep;
    if (m_shadow)
        repaint();
}

void TZeGradLabel::BuildColorTable()
{
    // System colours are resolved now; the table keeps the values until rebuilt.
    const QRgb start = colorToRgb(m_startColor);
    const QRgb end = colorToRgb(m_endColor);
    const int sr = qRed(start), sg = qGreen(start), sb = qBlue(start);
    const int dr = qRed(end) - sr, dg = qGreen(end) - sg, db = qBlue(end) - sb;
    for (int i = 0; i < int(m_colorTable.size()); ++i) {
        // Dividing by GradientSteps - 1 makes entry GradientSteps - 1 the exact end colour. A
        // falling channel works through a negative difference: from 200 to 100, dr is -100 and the
        // values run from 200 down to 100.
        const int r = (sr + MulDiv(i, dr, GradientSteps - 1)) & 0xff;
        const int g = (sg + MulDiv(i, dg, GradientSteps - 1)) & 0xff;
        const int b = (sb + MulDiv(i, db, GradientSteps - 1)) & 0xff;
        m_colorTable[i] = qRgb(r, g, b);
    }
}

void TZeGradLabel::DrawGradient(QPainter &canvas, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return;
    QImage bands(width, height, QImage::Format_RGB32);
    {
        // The inner block ends this painter before the image is drawn from.
        QPainter painter(&bands);
        for (int i = 0; i < GradientSteps; ++i) {
            // Each band ends where the next begins, so rounding leaves no gaps, and the last ends
            // at width. If width is below GradientSteps, some bands come out empty and are
            // skipped.
            const int from = MulDiv(i, width, GradientSteps);
            const int to = MulDiv(i + 1, width, GradientSteps);
            if (to > from)
                painter.fillRect(QRect(from, 0, to - from, height), QColor(m_colorTable[i]));
        }
    }
    canvas.drawImage(QPoint(0, 0), bands);
}

void TZeGradLabel::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    // Glyph edges must be hard: a half-covered grey mask pixel would keep some background bits in
    // the AND pass and spoil the colour.
    canvas.setFont(aliasedFont(font()));
    canvas.setRenderHint(QPainter::TextAntialiasing, false);
    canvas.setPen(colorToQColor(m_fontColor));

    if (m_shadow)
        DrawShadowedText(canvas, 1, 1, m_caption, colorToQColor(m_shadowColor), m_shadowDeep,
                         m_shadowDeep);

    switch (m_txType) {
    case TyBitmap:
        // Starting at 1, 1 leaves room for the ring's copies at 0, 0.
        DrawOutlinedText(canvas, 1, 1, m_caption, colorToQColor(m_borderColor));
        // Without a picture the letters keep the font colour inside their ring.
        DrawTexturedText(canvas, 1, 1, m_caption, m_texture);
        break;
    case TyGradient: {
        QImage gradient(width(), height(), QImage::Format_RGB32);
        // A label without area gives a null image, which cannot be painted on.
        if (!gradient.isNull()) {
            QPainter gradientCanvas(&gradient);
            DrawGradient(gradientCanvas, width(), height());
        }
        // The gradient is made at the label's size, then stretched to the text mask, so the whole
        // colour run spans the caption even in a much wider label.
        DrawTexturedText(canvas, 1, 1, m_caption, gradient);
        break;
    }
    case TyOutline:
        DrawOutlinedText(canvas, 1, 1, m_caption, colorToQColor(m_borderColor));
        break;
    }
}

void TZeGradLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The font is set through QWidget, not through a setter here, so this event is where the label
    // learns of it.
    if (event->type() == QEvent::FontChange)
        repaint();
}
