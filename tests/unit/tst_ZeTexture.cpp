#include "Colors.h"
#include "PaintCounter.h"
#include "WidgetImages.h"
#include "ZeTexture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTest>

namespace
{
QRgb role(QPalette::ColorRole r)
{
    return QGuiApplication::palette().color(r).rgb();
}

// The generator as its definition reads: seed = seed * 0x08088405 + 1, result the
// high half of seed * n.
struct Sequence {
    quint32 seed = 0;
    int below(int n)
    {
        seed = seed * 0x08088405u + 1u;
        return int((quint64(seed) * quint64(n)) >> 32);
    }
};

struct Tile {
    QImage image;
    int skippedShadows = 0;
    quint32 seedAfter = 0;
};

// The speckle tile as its rule reads, drawn from a seed of 0.
Tile composeTile()
{
    Tile tile;
    tile.image = QImage(200, 200, QImage::Format_RGB32);
    tile.image.fill(role(QPalette::Button));
    Sequence sequence;
    for (int i = 0; i < 3000; ++i) {
        const int x = sequence.below(200);
        const int y = sequence.below(200);
        tile.image.setPixel(x, y, role(QPalette::Light));
        if (x + 2 < 200 && y + 1 < 200)
            tile.image.setPixel(x + 2, y + 1, role(QPalette::Dark));
        else
            ++tile.skippedShadows;
    }
    tile.seedAfter = sequence.seed;
    return tile;
}

} // namespace

class TestZeTexture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstDraws();
    void tile();
    void newControlShowsTileCorner();
    void tilesRepeat_data();
    void tilesRepeat();
    void positionProperties();
    void parentDoesNotPaintBeneath();
};

void TestZeTexture::initTestCase()
{
    installClassicPalette();
}

void TestZeTexture::init()
{
    RandomSeed = 0;
}

void TestZeTexture::firstDraws()
{
    const QList<QPoint> expected = {{0, 6}, {172, 40}, {54, 134}, {63, 32}, {74, 85}};
    for (const QPoint &p : expected) {
        const int x = RandomBelow(200);
        const int y = RandomBelow(200);
        QCOMPARE(QPoint(x, y), p);
    }
}

void TestZeTexture::tile()
{
    TZeTexture texture;
    QCOMPARE(RandomSeed, 0xD3B34090u);

    const Tile expected = composeTile();
    QCOMPARE(expected.seedAfter, 0xD3B34090u);
    QCOMPARE(expected.skippedShadows, 44);

    const QImage &tile = texture.TileBitmap();
    QCOMPARE(tile.size(), QSize(200, 200));
    QCOMPARE(tile.convertToFormat(QImage::Format_RGB32), expected.image);

    // The first speckles, drawn x before y, with their shadows to the lower right
    // (the shadow at (2, 7) is later covered by another highlight).
    QCOMPARE(tile.pixel(0, 6), role(QPalette::Light));
    QCOMPARE(tile.pixel(172, 40), role(QPalette::Light));
    QCOMPARE(tile.pixel(174, 41), role(QPalette::Dark));

    int highlights = 0, shadows = 0, ground = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const QRgb p = tile.pixel(x, y);
            highlights += p == role(QPalette::Light);
            shadows += p == role(QPalette::Dark);
            ground += p == role(QPalette::Button);
        }
    }
    QCOMPARE(highlights, 2783);
    QCOMPARE(shadows, 2738);
    QCOMPARE(ground, 34479);

    // A second texture continues the sequence and gets another pattern.
    TZeTexture second;
    QVERIFY(second.TileBitmap() != tile);
}

void TestZeTexture::newControlShowsTileCorner()
{
    TZeTexture texture;
    QCOMPARE(texture.size(), QSize(65, 65));
    const QImage expected = composeTile().image.copy(0, 0, 65, 65);

    // The tile keeps the colours it was drawn in.
    QImage actual;
    {
        const PaletteChanged other(QPalette::Button, QColor(1, 2, 3));
        actual = rendered(texture);
    }
    QCOMPARE(actual, expected);
}

void TestZeTexture::tilesRepeat_data()
{
    QTest::addColumn<QSize>("size");

    QTest::newRow("about dialog 205x220") << QSize(205, 220);
    QTest::newRow("exact multiple 400x200") << QSize(400, 200);
    QTest::newRow("smaller than a tile 30x199") << QSize(30, 199);
}

void TestZeTexture::tilesRepeat()
{
    QFETCH(QSize, size);
    TZeTexture texture;
    texture.resize(size);

    const QImage tile = composeTile().image;
    QImage expected(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            expected.setPixel(x, y, tile.pixel(x % 200, y % 200));
    QCOMPARE(rendered(texture), expected);
}

void TestZeTexture::positionProperties()
{
    QWidget parent;
    TZeTexture texture(&parent);
    QVERIFY(texture.setProperty("left", 7));
    QVERIFY(texture.setProperty("top", 9));
    QVERIFY(texture.setProperty("width", 205));
    QVERIFY(texture.setProperty("height", 220));
    QCOMPARE(texture.geometry(), QRect(7, 9, 205, 220));
    texture.setGeometry(1, 2, 3, 4);
    QCOMPARE(texture.property("left").toInt(), 1);
    QCOMPARE(texture.property("top").toInt(), 2);
    QCOMPARE(texture.property("width").toInt(), 3);
    QCOMPARE(texture.property("height").toInt(), 4);
}

void TestZeTexture::parentDoesNotPaintBeneath()
{
    QWidget parent;
    parent.resize(100, 100);
    TZeTexture texture(&parent);
    PaintCounter parentPaints, texturePaints;
    parent.installEventFilter(&parentPaints);
    texture.installEventFilter(&texturePaints);
    QVERIFY(showSettled(parent));
    parentPaints.count = texturePaints.count = 0;

    texture.repaint();
    QCOMPARE(texturePaints.count, 1);
    QCOMPARE(parentPaints.count, 0);
}

QTEST_MAIN(TestZeTexture)
#include "tst_ZeTexture.moc"
