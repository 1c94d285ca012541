#include "Backdrop.h"
#include "Colors.h"
#include "PaintCounter.h"
#include "WidgetImages.h"
#include "ZeGradLabel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTest>

using TextureType = TZeGradLabel::TextureType;

namespace
{
const QPoint LabelAt(5, 4);
const QSize LabelSize(210, 60);
const QSize ParentSize(222, 70);
const QString Caption = QStringLiteral("Tamzo");

QImage backdropImage()
{
    return ::backdropImage(ParentSize);
}

QFont labelFont()
{
    QFont font(QStringLiteral("Arial"), 26, QFont::Bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Draws the caption with its character cell's top-left at (x, y) of the label.
void drawCaption(QImage &image, int x, int y, QRgb colour)
{
    QPainter painter(&image);
    painter.setClipRect(QRect(LabelAt, LabelSize));
    painter.translate(LabelAt);
    painter.setFont(labelFont());
    painter.setPen(QColor(colour));
    painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), Caption);
}

// The glyphs of the caption in its own box: true where a glyph pixel lies.
QImage captionMask()
{
    const QFontMetrics metrics(labelFont());
    QImage mask(metrics.horizontalAdvance(Caption), metrics.height(), QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setFont(labelFont());
    painter.setPen(Qt::black);
    painter.drawText(0, metrics.ascent(), Caption);
    return mask;
}

bool isGlyph(const QImage &mask, int x, int y)
{
    return mask.pixel(x, y) == qRgb(0, 0, 0);
}

void drawRing(QImage &image, QRgb border, QRgb text)
{
    for (const QPoint p : {QPoint(2, 2), QPoint(0, 2), QPoint(0, 0), QPoint(2, 0)})
        drawCaption(image, p.x(), p.y(), border);
    drawCaption(image, 1, 1, text);
}

struct Fixture {
    Backdrop parent;
    TZeGradLabel *label;
    Fixture()
    {
        parent.resize(ParentSize);
        label = new TZeGradLabel(&parent);
        label->setGeometry(QRect(LabelAt, LabelSize));
        label->setCaption(Caption);
    }
    QImage rendered() { return ::rendered(parent, ParentSize); }
    QImage onScreen() { return ::onScreen(parent); }
};

QRgb role(QPalette::ColorRole r)
{
    return QGuiApplication::palette().color(r).rgb();
}

bool sameRgb(QRgb a, QRgb b)
{
    return (a & 0xffffff) == (b & 0xffffff);
}
// A picture of 5 x 4 distinct colours for the text's box to be filled with. Sizes that
// do not divide the box evenly, so a sampling off the pixel centres shows.
constexpr int PatchColumns = 5;
constexpr int PatchRows = 4;
QRgb patchPixel(int x, int y)
{
    return qRgb(20 + 45 * x, 20 + 60 * y, 200);
}

// Source indices whose pixels lie nearest to the centre of pixel d when `source`
// pixels are spread over `size`: one index, or two on a boundary.
QList<int> nearest(int d, int size, int source)
{
    const int scaled = (2 * d + 1) * source; // the centre, in units of 1 / (2 * size)
    const int index = qMin(scaled / (2 * size), source - 1);
    if (scaled % (2 * size) == 0 && index > 0)
        return {index - 1, index};
    return {index};
}
} // namespace

class TestZeGradLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newLabel();
    void colorTable_data();
    void colorTable();
    void systemColoursResolvedWhenBuilt();
    void bands_data();
    void bands();
    void shadowDeep_data();
    void shadowDeep();
    void repaints_data();
    void repaints();
    void startColorWhileOutlined();
    void emptyCaption_data();
    void emptyCaption();
    void outlineLayers_data();
    void outlineLayers();
    void fillCoversGlyphsOnly_data();
    void fillCoversGlyphsOnly();
    void gradientRunsAcrossText();
};

void TestZeGradLabel::initTestCase()
{
    installClassicPalette();
}

void TestZeGradLabel::newLabel()
{
    TZeGradLabel label;
    QCOMPARE(label.size(), QSize(120, 60));
    QCOMPARE(label.font().family(), QStringLiteral("Arial"));
    QCOMPARE(label.font().pointSize(), 26);
    QVERIFY(label.font().bold());
    QCOMPARE(label.TxType(), TZeGradLabel::TyGradient);
    QCOMPARE(label.Shadow(), false);
    QCOMPARE(label.ShadowDeep(), 1);
    QCOMPARE(label.ShadowColor(), clBtnShadow);
    QCOMPARE(label.BorderColor(), clNavy);
    QCOMPARE(label.StartColor(), clMaroon);
    QCOMPARE(label.EndColor(), clGreen);
    QCOMPARE(label.FontColor(), clWindowText);
    QVERIFY(label.Texture().isNull());
    QVERIFY(label.Caption().isEmpty());
    QVERIFY(!label.testAttribute(Qt::WA_OpaquePaintEvent));
}

void TestZeGradLabel::colorTable_data()
{
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("maroon to green slot 0") << clMaroon << clGreen << 0 << QColor(128, 0, 0);
    QTest::newRow("maroon to green slot 1") << clMaroon << clGreen << 1 << QColor(127, 1, 0);
    QTest::newRow("maroon to green slot 127") << clMaroon << clGreen << 127 << QColor(64, 64, 0);
    QTest::newRow("maroon to green slot 254") << clMaroon << clGreen << 254 << QColor(0, 128, 0);
    QTest::newRow("half up from black") << clBlack << rgbColor(1, 1, 1) << 127 << QColor(1, 1, 1);
    QTest::newRow("half down to black") << rgbColor(1, 1, 1) << clBlack << 127 << QColor(0, 0, 0);
    QTest::newRow("black to white slot 255 past the end")
        << clBlack << rgbColor(255, 255, 255) << 255 << QColor(0, 0, 0);
    QTest::newRow("white to black slot 255 wraps")
        << rgbColor(255, 255, 255) << clBlack << 255 << QColor(255, 255, 255);
}

void TestZeGradLabel::colorTable()
{
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(int, slot);
    QFETCH(QColor, expected);

    TZeGradLabel label;
    label.setStartColor(start);
    label.setEndColor(end);
    QCOMPARE(QColor(label.ColorTable()[slot]), expected);
}

void TestZeGradLabel::systemColoursResolvedWhenBuilt()
{
    TZeGradLabel label;
    label.setStartColor(clBtnFace);
    const QRgb face = role(QPalette::Button);
    QVERIFY(sameRgb(label.ColorTable()[0], face));

    QRgb kept, rebuilt;
    {
        const PaletteChanged other(QPalette::Button, QColor(1, 2, 3));
        kept = label.ColorTable()[0];
        label.BuildColorTable();
        rebuilt = label.ColorTable()[0];
    }

    QVERIFY(sameRgb(kept, face));
    QVERIFY(sameRgb(rebuilt, qRgb(1, 2, 3)));
}

void TestZeGradLabel::bands_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("slot");

    for (int i : {0, 1, 100, 127, 200, 254})
        QTest::addRow("width 255 column %d", i) << 255 << i << i;
    QTest::newRow("width 100 first column") << 100 << 0 << 1;
    QTest::newRow("width 100 last column") << 100 << 99 << 253;
    QTest::newRow("width 128 first column") << 128 << 0 << 0;
    QTest::newRow("width 128 last column") << 128 << 127 << 254;
    QTest::newRow("width 300 last column") << 300 << 299 << 254;
    QTest::newRow("width 1") << 1 << 0 << 127;
}

void TestZeGradLabel::bands()
{
    QFETCH(int, width);
    QFETCH(int, column);
    QFETCH(int, slot);

    TZeGradLabel label;
    // One distinct red per slot, so a colour names its slot.
    label.setStartColor(clBlack);
    label.setEndColor(rgbColor(255, 0, 255));
    QImage canvas(width + 2, 4, QImage::Format_RGB32);
    const QRgb untouched = qRgb(1, 200, 3);
    canvas.fill(untouched);
    {
        QPainter painter(&canvas);
        label.DrawGradient(painter, width, 3);
    }
    for (int y = 0; y < 3; ++y)
        QCOMPARE(QColor(canvas.pixel(column, y)), QColor(label.ColorTable()[slot]));
    QCOMPARE(canvas.pixel(width, 0), untouched);
    QCOMPARE(canvas.pixel(column, 3), untouched);
}

void TestZeGradLabel::shadowDeep_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("0") << 0 << 0;
    QTest::newRow("9") << 9 << 9;
    QTest::newRow("10 ignored") << 10 << 4;
    QTest::newRow("-1 ignored") << -1 << 4;
}

void TestZeGradLabel::shadowDeep()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    TZeGradLabel label;
    label.setShadowDeep(4);
    label.setShadowDeep(value);
    QCOMPARE(label.ShadowDeep(), expected);
}

void TestZeGradLabel::repaints_data()
{
    QTest::addColumn<int>("txType");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("paints");

    const int bitmap = TZeGradLabel::TyBitmap, gradient = TZeGradLabel::TyGradient,
              outline = TZeGradLabel::TyOutline;
    const QVariant red = uint(rgbColor(255, 0, 0));
    QTest::newRow("Caption changed")
        << gradient << false << QByteArray("Caption") << QVariant(QStringLiteral("Other")) << 1;
    QTest::newRow("Caption same") << gradient << false << QByteArray("Caption") << QVariant(Caption)
                                  << 0;
    QTest::newRow("font changed") << gradient << false << QByteArray("font")
                                  << QVariant(QFont(QStringLiteral("Arial"), 12)) << 1;
    QTest::newRow("BorderColor gradient")
        << gradient << false << QByteArray("BorderColor") << red << 0;
    QTest::newRow("BorderColor outline")
        << outline << false << QByteArray("BorderColor") << red << 1;
    QTest::newRow("BorderColor bitmap") << bitmap << false << QByteArray("BorderColor") << red << 1;
    QTest::newRow("BorderColor same")
        << outline << false << QByteArray("BorderColor") << QVariant(uint(clNavy)) << 0;
    QTest::newRow("Shadow on") << outline << false << QByteArray("Shadow") << QVariant(true) << 1;
    QTest::newRow("Shadow same") << outline << true << QByteArray("Shadow") << QVariant(true) << 0;
    QTest::newRow("ShadowColor shadow off")
        << outline << false << QByteArray("ShadowColor") << red << 0;
    QTest::newRow("ShadowColor shadow on")
        << outline << true << QByteArray("ShadowColor") << red << 1;
    QTest::newRow("ShadowColor same")
        << outline << true << QByteArray("ShadowColor") << QVariant(uint(clBtnShadow)) << 0;
    QTest::newRow("Texture same empty picture")
        << outline << false << QByteArray("Texture") << QVariant(QImage()) << 1;
    QTest::newRow("StartColor gradient")
        << gradient << false << QByteArray("StartColor") << red << 1;
    QTest::newRow("StartColor outline") << outline << false << QByteArray("StartColor") << red << 0;
    QTest::newRow("StartColor same")
        << gradient << false << QByteArray("StartColor") << QVariant(uint(clMaroon)) << 0;
    QTest::newRow("EndColor gradient") << gradient << false << QByteArray("EndColor") << red << 1;
    QTest::newRow("EndColor bitmap") << bitmap << false << QByteArray("EndColor") << red << 0;
    QTest::newRow("TxType changed")
        << outline << false << QByteArray("TxType") << QVariant(gradient) << 1;
    QTest::newRow("TxType same") << outline << false << QByteArray("TxType") << QVariant(outline)
                                 << 0;
    QTest::newRow("ShadowDeep shadow on")
        << outline << true << QByteArray("ShadowDeep") << QVariant(5) << 1;
    QTest::newRow("ShadowDeep shadow off")
        << outline << false << QByteArray("ShadowDeep") << QVariant(5) << 0;
    QTest::newRow("ShadowDeep same")
        << outline << true << QByteArray("ShadowDeep") << QVariant(1) << 0;
    QTest::newRow("ShadowDeep out of range")
        << outline << true << QByteArray("ShadowDeep") << QVariant(10) << 0;
}

void TestZeGradLabel::repaints()
{
    QFETCH(int, txType);
    QFETCH(bool, shadow);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(int, paints);

    Fixture f;
    f.label->setTxType(TextureType(txType));
    f.label->setShadow(shadow);
    PaintCounter counter;
    f.label->installEventFilter(&counter);
    QVERIFY(showSettled(f.parent));
    counter.count = 0;

    QVERIFY(f.label->setProperty(property.constData(), value));
    QCOMPARE(counter.count, paints);
}

void TestZeGradLabel::startColorWhileOutlined()
{
    Fixture f;
    f.label->setTxType(TZeGradLabel::TyOutline);
    PaintCounter counter;
    f.label->installEventFilter(&counter);
    QVERIFY(showSettled(f.parent));
    counter.count = 0;

    f.label->setStartColor(clNavy);
    QCOMPARE(counter.count, 0);
    QCOMPARE(QColor(f.label->ColorTable()[0]), QColor(0, 0, 128));
    f.label->setTxType(TZeGradLabel::TyGradient);
    QCOMPARE(counter.count, 1);
}

void TestZeGradLabel::emptyCaption_data()
{
    QTest::addColumn<int>("txType");
    QTest::newRow("bitmap") << int(TZeGradLabel::TyBitmap);
    QTest::newRow("gradient") << int(TZeGradLabel::TyGradient);
    QTest::newRow("outline") << int(TZeGradLabel::TyOutline);
}

void TestZeGradLabel::emptyCaption()
{
    QFETCH(int, txType);
    Fixture f;
    f.label->setCaption(QString());
    f.label->setTxType(TextureType(txType));
    f.label->setShadow(true);
    QImage texture(4, 4, QImage::Format_RGB32);
    texture.fill(Qt::red);
    f.label->setTexture(texture);
    QCOMPARE(f.rendered(), backdropImage());
}

void TestZeGradLabel::outlineLayers_data()
{
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<int>("deep");
    QTest::addColumn<bool>("shadowShows");

    QTest::newRow("about dialog, shadow 3") << true << 3 << true;
    QTest::newRow("shadow 0 hides under the text") << true << 0 << false;
    QTest::newRow("no shadow") << false << 3 << false;
}

void TestZeGradLabel::outlineLayers()
{
    QFETCH(bool, shadow);
    QFETCH(int, deep);
    QFETCH(bool, shadowShows);

    Fixture f;
    f.label->setTxType(TZeGradLabel::TyOutline);
    f.label->setShadow(shadow);
    f.label->setShadowDeep(deep);

    const QRgb text = role(QPalette::WindowText);
    const QRgb shade = role(QPalette::Dark);
    QImage expected = backdropImage();
    if (shadowShows) {
        drawCaption(expected, 1 + deep, 1 + deep, shade);
        drawCaption(expected, 1, 1, text);
    }
    drawRing(expected, qRgb(0, 0, 128), text);

    QCOMPARE(f.rendered(), expected);
    QVERIFY(showSettled(f.parent));
    QCOMPARE(f.onScreen(), expected);
}

void TestZeGradLabel::fillCoversGlyphsOnly_data()
{
    QTest::addColumn<int>("txType");
    QTest::addColumn<QImage>("texture");

    QImage patches(PatchColumns, PatchRows, QImage::Format_RGB32);
    for (int y = 0; y < PatchRows; ++y)
        for (int x = 0; x < PatchColumns; ++x)
            patches.setPixel(x, y, patchPixel(x, y));
    QTest::newRow("gradient of one colour") << int(TZeGradLabel::TyGradient) << QImage();
    QTest::newRow("bitmap of 5x4 colours") << int(TZeGradLabel::TyBitmap) << patches;
}

void TestZeGradLabel::fillCoversGlyphsOnly()
{
    QFETCH(int, txType);
    QFETCH(QImage, texture);

    const QRgb solid = qRgb(10, 20, 230);
    Fixture f;
    f.label->setTxType(TextureType(txType));
    f.label->setStartColor(rgbColor(10, 20, 230));
    f.label->setEndColor(rgbColor(10, 20, 230));
    f.label->setFontColor(rgbColor(200, 0, 200));
    f.label->setTexture(texture);

    QImage expected = backdropImage();
    if (txType == TZeGradLabel::TyBitmap)
        drawRing(expected, qRgb(0, 0, 128), qRgb(200, 0, 200));
    const QImage actual = f.rendered();

    const QImage mask = captionMask();
    QVERIFY(mask.width() > 50);
    int glyphs = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const QPoint at = LabelAt + QPoint(1 + x, 1 + y);
            if (!isGlyph(mask, x, y) || !QRect(LabelAt, LabelSize).contains(at))
                continue;
            ++glyphs;
            if (texture.isNull()) {
                expected.setPixel(at, solid);
                continue;
            }
            // The texture pixel under this pixel's centre; on a boundary either one.
            const QList<int> columns = nearest(x, mask.width(), PatchColumns);
            const QList<int> rows = nearest(y, mask.height(), PatchRows);
            QRgb want = patchPixel(columns.first(), rows.first());
            for (int c : columns)
                for (int r : rows)
                    if (actual.pixel(at) == patchPixel(c, r))
                        want = patchPixel(c, r);
            expected.setPixel(at, want);
        }
    }
    QVERIFY(glyphs > 200);
    QCOMPARE(actual, expected);
}

void TestZeGradLabel::gradientRunsAcrossText()
{
    Fixture f;
    f.label->setCaption(QStringLiteral("MWM"));
    const QImage actual = f.rendered();
    const QImage background = backdropImage();

    // Every glyph column shows one colour; maroon fades and green grows from left to right.
    int previousRed = 256, previousGreen = -1, columns = 0;
    QRgb first = 0, last = 0;
    for (int x = LabelAt.x(); x < LabelAt.x() + LabelSize.width(); ++x) {
        QList<QRgb> colours;
        for (int y = LabelAt.y(); y < LabelAt.y() + LabelSize.height(); ++y)
            if (actual.pixel(x, y) != background.pixel(x, y))
                colours.append(actual.pixel(x, y));
        if (colours.isEmpty())
            continue;
        for (QRgb c : colours)
            QCOMPARE(c, colours.first());
        const QRgb c = colours.first();
        QCOMPARE(qBlue(c), 0);
        QVERIFY(qRed(c) <= previousRed);
        QVERIFY(qGreen(c) >= previousGreen);
        previousRed = qRed(c);
        previousGreen = qGreen(c);
        if (!columns++)
            first = c;
        last = c;
    }
    QVERIFY(columns > 50);
    QVERIFY(qRed(first) > 110 && qGreen(first) < 18);
    QVERIFY(qGreen(last) > 110 && qRed(last) < 18);
}

QTEST_MAIN(TestZeGradLabel)
#include "tst_ZeGradLabel.moc"
