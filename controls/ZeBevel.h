#pragma once
// TZeBevel: a one-pixel raised or lowered 3D frame along the edge of its rectangle,
// optionally over a solid face. Not opaque: the parent paints beneath it, so a
// transparent face shows whatever the parent drew. Every property write repaints at
// once, without comparing with the old value.

#include "Colors.h"

#include <QColor>
#include <QRect>
#include <QWidget>

class QPainter;

// Draws `width` nested one-pixel frames, each one pixel inside the previous one: top
// and left edges in topLeft, right and bottom edges in bottomRight. The top-left corner
// pixel takes topLeft, the other three corners bottomRight. Returns rect inset by width.
// Nothing is drawn once the frame has run out of room.
QRect frame3D(QPainter &painter, QRect rect, const QColor &topLeft, const QColor &bottomRight,
              int width);

class TZeBevel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TBevelStyle Style READ Style WRITE setStyle)
    Q_PROPERTY(uint FaceColor READ FaceColor WRITE setFaceColor)
    Q_PROPERTY(uint ShadowColor READ ShadowColor WRITE setShadowColor)
    Q_PROPERTY(uint HighlightColor READ HighlightColor WRITE setHighlightColor)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)

public:
    enum TBevelStyle { bsLowered, bsRaised };
    Q_ENUM(TBevelStyle)

    static constexpr int DefaultWidth = 80;
    static constexpr int DefaultHeight = 80;

    explicit TZeBevel(QWidget *parent = nullptr);
    ~TZeBevel() override;

    TBevelStyle Style() const { return m_style; }
    void setStyle(TBevelStyle style);
    TColor FaceColor() const { return m_faceColor; }
    void setFaceColor(TColor color);
    TColor ShadowColor() const { return m_shadowColor; }
    void setShadowColor(TColor color);
    TColor HighlightColor() const { return m_highlightColor; }
    void setHighlightColor(TColor color);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool transparent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_transparent = false;
    TBevelStyle m_style = bsLowered;
    TColor m_shadowColor = clBtnShadow;
    TColor m_faceColor = clBtnFace;
    TColor m_highlightColor = clBtnHighlight;
};
