#include "ZeTexture.h"

#include "Colors.h"

#include <QPainter>

quint32 RandomSeed = 0;

int RandomBelow(int n)
{
    RandomSeed = RandomSeed * 134775813u + 1u;
    return int((quint64(RandomSeed) * quint32(n)) >> 32);
}

TZeTexture::TZeTexture(QWidget *parent) : QWidget(parent)
{
    // Every pixel is ours, so the parent need not paint beneath us.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_tile = QImage(TileSize, TileSize, QImage::Format_RGB32);
    // The system colours are resolved once; the tile keeps them.
    m_tile.fill(colorToRgb(clBtnFace));
    resize(DefaultSize, DefaultSize);

    const QRgb highlight = colorToRgb(clBtnHighlight);
    const QRgb shadow = colorToRgb(clBtnShadow);
    for (int i = 0; i < Speckles; ++i) {
        // Two separate statements: x must be drawn before y.
        const int x = RandomBelow(m_tile.width());
        const int y = RandomBelow(m_tile.height());
        m_tile.setPixel(x, y, highlight);
        // The shadow falls off the edge rather than wrapping round.
        if (x + 2 < m_tile.width() && y + 1 < m_tile.height())
            m_tile.setPixel(x + 2, y + 1, shadow);
    }
}

TZeTexture::~TZeTexture() = default;

void TZeTexture::setLeft(int left)
{
    move(left, y());
}

void TZeTexture::setTop(int top)
{
    move(x(), top);
}

void TZeTexture::setWidth(int width)
{
    resize(width, height());
}

void TZeTexture::setHeight(int height)
{
    resize(width(), height);
}

void TZeTexture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int columns = width() / m_tile.width();
    const int rows = height() / m_tile.height();
    for (int a = 0; a <= columns; ++a)
        for (int b = 0; b <= rows; ++b)
            painter.drawImage(QPoint(a * m_tile.width(), b * m_tile.height()), m_tile);
}
