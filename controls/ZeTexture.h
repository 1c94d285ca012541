#pragma once
// TZeTexture: an opaque background that repeats one 200 x 200 speckle tile from its
// top-left corner: a button-face ground strewn with highlight pixels, each with a
// shadow pixel two to the right and one down. The tile is drawn once, in the
// constructor, from the process-wide pseudo-random sequence below, and a paint only
// copies it. The sequence starts at 0 in every process, so the first texture of a run
// is the same on every run; a later one goes on where the one before left the
// sequence and differs from it.

#include <QImage>
#include <QWidget>

// The process-wide pseudo-random state: 0 at start, never seeded from the clock.
extern quint32 RandomSeed;
// Advances RandomSeed (x 134775813 + 1, modulo 2^32) and scales it to 0 .. n - 1;
// n must be positive.
int RandomBelow(int n);

class TZeTexture : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int left READ left WRITE setLeft)
    Q_PROPERTY(int top READ top WRITE setTop)
    Q_PROPERTY(int width READ width WRITE setWidth)
    Q_PROPERTY(int height READ height WRITE setHeight)

public:
    static constexpr int TileSize = 200;
    static constexpr int Speckles = 3000;
    static constexpr int DefaultSize = 65;

    explicit TZeTexture(QWidget *parent = nullptr);
    ~TZeTexture() override;

    int left() const { return x(); }
    void setLeft(int left);
    int top() const { return y(); }
    void setTop(int top);
    void setWidth(int width);
    void setHeight(int height);

    const QImage &TileBitmap() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_tile;
};
