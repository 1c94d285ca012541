#pragma once
// TZeGradLabel: a caption in a large font, outlined, gradient-filled or picture-filled,
// optionally over a drop shadow. It draws only its text layers and no background, so
// whatever lies behind it shows around and between the letters. Setters compare with
// the stored value and repaint only when the change shows in the current style; the
// Texture setter alone compares nothing and repaints on every write, in any style.

#include "Colors.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>

class QPainter;

// The text with a one-pixel ring in `color`: the text in `color` at the four diagonal
// neighbours of (x, y), then in the painter's pen colour at (x, y). (x, y) is the
// top-left of the character cell.
void DrawOutlinedText(QPainter &canvas, int x, int y, const QString &text, const QColor &color);
// The text in `color` at (x + dx, y + dy), then in the pen colour at (x, y).
void DrawShadowedText(QPainter &canvas, int x, int y, const QString &text, const QColor &color,
                      int dx, int dy);
// Fills the glyph pixels of the text placed at (x, y) with `picture` stretched to the
// text's box, leaving every other pixel as it was: XOR the picture, AND a one-bit mask
// of the text, XOR the same picture again.
void DrawTexturedText(QPainter &canvas, int x, int y, const QString &text, const QImage &picture);

class TZeGradLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(uint FontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(uint BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(bool Shadow READ Shadow WRITE setShadow)
    Q_PROPERTY(uint ShadowColor READ ShadowColor WRITE setShadowColor)
    Q_PROPERTY(QImage Texture READ Texture WRITE setTexture)
    Q_PROPERTY(uint StartColor READ StartColor WRITE setStartColor)
    Q_PROPERTY(uint EndColor READ EndColor WRITE setEndColor)
    Q_PROPERTY(TextureType TxType READ TxType WRITE setTxType)
    Q_PROPERTY(int ShadowDeep READ ShadowDeep WRITE setShadowDeep)

public:
    enum TextureType { TyBitmap, TyGradient, TyOutline };
    Q_ENUM(TextureType)

    static constexpr int GradientSteps = 255;
    static constexpr int MaxShadowDeep = 9;
    static constexpr int DefaultWidth = 120;
    static constexpr int DefaultHeight = 60;

    explicit TZeGradLabel(QWidget *parent = nullptr);
    ~TZeGradLabel() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The colour of the text itself; Qt fonts carry no colour of their own.
    TColor FontColor() const { return m_fontColor; }
    void setFontColor(TColor color);
    TColor BorderColor() const { return m_borderColor; }
    void setBorderColor(TColor color);
    bool Shadow() const { return m_shadow; }
    void setShadow(bool shadow);
    TColor ShadowColor() const { return m_shadowColor; }
    void setShadowColor(TColor color);
    QImage Texture() const { return m_texture; }
    void setTexture(const QImage &texture);
    TColor StartColor() const { return m_startColor; }
    void setStartColor(TColor color);
    TColor EndColor() const { return m_endColor; }
    void setEndColor(TColor color);
    TextureType TxType() const { return m_txType; }
    void setTxType(TextureType type);
    int ShadowDeep() const { return m_shadowDeep; }
    void setShadowDeep(int deep);

    // Slot i: the colour of gradient band i, as opaque QRgb values.
    const std::array<QRgb, 256> &ColorTable() const { return m_colorTable; }
    void BuildColorTable();
    // Paints the GradientSteps bands side by side over a width x height area at (0, 0).
    void DrawGradient(QPainter &canvas, int width, int height) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::array<QRgb, 256> m_colorTable{};
    QImage m_texture;
    TColor m_startColor = clMaroon;
    TColor m_endColor = clGreen;
    TextureType m_txType = TyGradient;
    bool m_shadow = false;
    TColor m_shadowColor = clBtnShadow;
    TColor m_borderColor = clNavy;
    int m_shadowDeep = 1;
    QString m_caption;
    TColor m_fontColor = clWindowText;
};
