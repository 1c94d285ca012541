#include "Backdrop.h"
#include "Colors.h"
#include "PaintCounter.h"
#include "WidgetImages.h"
#include "ZeBevel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTest>

namespace
{
QRgb role(QPalette::ColorRole r)
{
    return QGuiApplication::palette().color(r).rgb();
}

// The frame rule, pixel by pixel, on the rectangle of `bevel` inside `image`.
void composeFrame(QImage &image, QRect bevel, QRgb topLeft, QRgb bottomRight)
{
    const int w = bevel.width(), h = bevel.height();
    for (int y = 0; y <= h - 2; ++y)
        image.setPixel(bevel.x(), bevel.y() + y, topLeft);
    for (int x = 0; x <= w - 2; ++x)
        image.setPixel(bevel.x() + x, bevel.y(), topLeft);
    for (int y = 0; y < h; ++y)
        image.setPixel(bevel.x() + w - 1, bevel.y() + y, bottomRight);
    for (int x = 0; x < w; ++x)
        image.setPixel(bevel.x() + x, bevel.y() + h - 1, bottomRight);
}

void composeFace(QImage &image, QRect bevel, QRgb face)
{
    for (int y = bevel.top(); y <= bevel.bottom(); ++y)
        for (int x = bevel.left(); x <= bevel.right(); ++x)
            image.setPixel(x, y, face);
}

const QPoint BevelAt(3, 2);
} // namespace

class TestZeBevel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newBevel();
    void frame_data();
    void frame();
    void frame3DNested_data();
    void frame3DNested();
    void everyWriteRepaints_data();
    void everyWriteRepaints();
    void writesShowOnScreen();
};

void TestZeBevel::initTestCase()
{
    installClassicPalette();
}

void TestZeBevel::newBevel()
{
    Backdrop parent;
    parent.resize(90, 90);
    TZeBevel bevel(&parent);
    bevel.move(BevelAt);

    QCOMPARE(bevel.size(), QSize(80, 80));
    QCOMPARE(bevel.Style(), TZeBevel::bsLowered);
    QCOMPARE(bevel.Transparent(), false);
    QCOMPARE(bevel.FaceColor(), clBtnFace);
    QCOMPARE(bevel.ShadowColor(), clBtnShadow);
    QCOMPARE(bevel.HighlightColor(), clBtnHighlight);
    QVERIFY(!bevel.testAttribute(Qt::WA_OpaquePaintEvent));

    QImage expected = backdropImage(parent.size());
    const QRect area(BevelAt, QSize(80, 80));
    composeFace(expected, area, role(QPalette::Button));
    composeFrame(expected, area, role(QPalette::Dark), role(QPalette::Light));
    const QImage actual = rendered(parent);
    QCOMPARE(actual, expected);
    // Lowered: the corners at top right and bottom left take the highlight.
    QCOMPARE(actual.pixel(BevelAt + QPoint(79, 0)), role(QPalette::Light));
    QCOMPARE(actual.pixel(BevelAt + QPoint(0, 79)), role(QPalette::Light));
    QCOMPARE(actual.pixel(BevelAt), role(QPalette::Dark));
}

void TestZeBevel::frame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("transparent");

    QTest::newRow("strip frame raised transparent")
        << QSize(118, 34) << int(TZeBevel::bsRaised) << true;
    QTest::newRow("strip frame lowered transparent")
        << QSize(118, 34) << int(TZeBevel::bsLowered) << true;
    QTest::newRow("raised filled") << QSize(40, 25) << int(TZeBevel::bsRaised) << false;
    QTest::newRow("2x2 raised") << QSize(2, 2) << int(TZeBevel::bsRaised) << false;
    QTest::newRow("2x2 lowered") << QSize(2, 2) << int(TZeBevel::bsLowered) << false;
    QTest::newRow("1 pixel wide") << QSize(1, 5) << int(TZeBevel::bsRaised) << false;
}

void TestZeBevel::frame()
{
    QFETCH(QSize, size);
    QFETCH(int, style);
    QFETCH(bool, transparent);

    const QRgb silver = qRgb(192, 192, 192), gray = qRgb(128, 128, 128), black = qRgb(0, 0, 0);
    Backdrop parent;
    parent.resize(size + QSize(6, 5));
    TZeBevel bevel(&parent);
    bevel.setGeometry(QRect(BevelAt, size));
    bevel.setStyle(TZeBevel::TBevelStyle(style));
    bevel.setFaceColor(clBlack);
    bevel.setShadowColor(clGray);
    bevel.setHighlightColor(clSilver);
    bevel.setTransparent(transparent);

    QImage expected = backdropImage(parent.size());
    const QRect area(BevelAt, size);
    if (!transparent)
        composeFace(expected, area, black);
    const bool raised = style == TZeBevel::bsRaised;
    composeFrame(expected, area, raised ? silver : gray, raised ? gray : silver);
    QCOMPARE(rendered(parent), expected);
}

void TestZeBevel::frame3DNested_data()
{
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<QRect>("rect");

    QTest::newRow("width 1") << 1 << QRect(2, 3, 10, 8);
    QTest::newRow("width 2") << 2 << QRect(2, 3, 10, 8);
    QTest::newRow("width 3") << 3 << QRect(1, 1, 9, 12);
}

void TestZeBevel::frame3DNested()
{
    QFETCH(int, lineWidth);
    QFETCH(QRect, rect);

    const QRgb ground = qRgb(1, 2, 3), topLeft = qRgb(200, 0, 0), bottomRight = qRgb(0, 0, 200);
    QImage actual(16, 16, QImage::Format_RGB32);
    actual.fill(ground);
    QRect inner;
    {
        QPainter painter(&actual);
        inner = frame3D(painter, rect, QColor(topLeft), QColor(bottomRight), lineWidth);
    }

    QImage expected(16, 16, QImage::Format_RGB32);
    expected.fill(ground);
    for (int i = 0; i < lineWidth; ++i)
        composeFrame(expected, rect.adjusted(i, i, -i, -i), topLeft, bottomRight);
    QCOMPARE(actual, expected);
    QCOMPARE(inner, QRect(rect.x() + lineWidth, rect.y() + lineWidth, rect.width() - 2 * lineWidth,
                          rect.height() - 2 * lineWidth));
}

void TestZeBevel::everyWriteRepaints_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // The values written are the ones already stored: a bevel repaints all the same.
    QTest::newRow("Style") << QByteArray("Style") << QVariant(int(TZeBevel::bsLowered));
    QTest::newRow("FaceColor") << QByteArray("FaceColor") << QVariant(uint(clBtnFace));
    QTest::newRow("ShadowColor") << QByteArray("ShadowColor") << QVariant(uint(clBtnShadow));
    QTest::newRow("HighlightColor")
        << QByteArray("HighlightColor") << QVariant(uint(clBtnHighlight));
    QTest::newRow("Transparent") << QByteArray("Transparent") << QVariant(false);
}

void TestZeBevel::everyWriteRepaints()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    Backdrop parent;
    parent.resize(100, 100);
    TZeBevel bevel(&parent);
    bevel.move(BevelAt);
    PaintCounter counter;
    bevel.installEventFilter(&counter);
    QVERIFY(showSettled(parent));
    counter.count = 0;
    parent.paints = 0;

    QVERIFY(bevel.setProperty(property.constData(), value));
    // At once, before any event is processed; the parent paints beneath first.
    QCOMPARE(counter.count, 1);
    QCOMPARE(parent.paints, 1);
}

void TestZeBevel::writesShowOnScreen()
{
    Backdrop parent;
    parent.resize(90, 90);
    TZeBevel bevel(&parent);
    bevel.move(BevelAt);
    QVERIFY(showSettled(parent));

    const QRect area(BevelAt, bevel.size());
    QImage expected = backdropImage(parent.size());
    composeFace(expected, area, role(QPalette::Button));
    composeFrame(expected, area, role(QPalette::Dark), role(QPalette::Light));
    QCOMPARE(onScreen(parent), expected);

    // Style swaps the two frame colours and nothing else.
    bevel.setStyle(TZeBevel::bsRaised);
    composeFrame(expected, area, role(QPalette::Light), role(QPalette::Dark));
    QCOMPARE(onScreen(parent), expected);

    // A transparent face shows the parent's background.
    bevel.setTransparent(true);
    expected = backdropImage(parent.size());
    composeFrame(expected, area, role(QPalette::Light), role(QPalette::Dark));
    QCOMPARE(onScreen(parent), expected);

    // ...and then the face colour does not show at all.
    bevel.setFaceColor(clMaroon);
    QCOMPARE(onScreen(parent), expected);
}

QTEST_MAIN(TestZeBevel)
#include "tst_ZeBevel.moc"
