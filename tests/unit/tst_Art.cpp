// The embedded pictures, checked pixel by pixel against the rules they are drawn by:
// the seven-segment template and segment table of the digit strip, the glyph tables
// of the two title-bar glyphs, the bars of the title picture and the icon's mask.
#include <QImage>

#include <QTest>
#include <cstring>

namespace
{
const QRgb Black = qRgb(0, 0, 0);
const QRgb Tan = qRgb(206, 156, 99);
const QRgb Brown = qRgb(156, 99, 49);
const QRgb Olive = qRgb(99, 99, 49);
const QRgb LightGrey = qRgb(206, 206, 206);
const QRgb LightPink = qRgb(255, 206, 206);
const QRgb White = qRgb(255, 255, 255);

// Segment of each pixel of an 8 x 12 cell; upper case is a slanted edge pixel of
// that segment, '.' is black in every cell.
const char *const Template[12] = {
    "fAaaaaAb", "ffAaaAbb", "ff....bb", "ff....bb", "ff....bb", "fFggggBb",
    "eEggggCc", "ee....cc", "ee....cc", "ee....cc", "eeDddDcc", "eDddddDc",
};

const char *const LitSegments[11] = {
    "abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg", "",
};

bool lit(int cell, char segment)
{
    return std::strchr(LitSegments[cell], segment) != nullptr;
}

QImage load(const char *name)
{
    return QImage(QStringLiteral(":/art/%1.xpm").arg(QLatin1String(name)));
}

QString at(int x, int y)
{
    return QStringLiteral("pixel (%1, %2)").arg(x).arg(y);
}
} // namespace

class TestArt : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("digit strip") << "digits" << QSize(98, 12);
        QTest::newRow("title picture") << "title" << QSize(90, 10);
        QTest::newRow("minimise glyph") << "minimise" << QSize(8, 8);
        QTest::newRow("close glyph") << "close" << QSize(8, 8);
        QTest::newRow("application icon") << "tamzo" << QSize(32, 32);
    }
    void sizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage img(QStringLiteral(":/art/%1.xpm").arg(name));
        QVERIFY2(!img.isNull(), qPrintable(name));
        QCOMPARE(img.size(), size);
    }

    void digitStrip()
    {
        const QImage strip = load("digits");
        QCOMPARE(strip.size(), QSize(98, 12));
        const QRgb litBody = qRgb(0, 255, 156);
        const QRgb unlitBody = qRgb(0, 99, 49);
        const QRgb litEdge = qRgb(0, 156, 99);
        for (int cell = 0; cell <= 10; ++cell) {
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const char mark = Template[y][x];
                    QRgb want = Black;
                    if (mark >= 'a' && mark <= 'g') {
                        want = lit(cell, mark) ? litBody : unlitBody;
                    } else if (mark >= 'A' && mark <= 'G') {
                        const char segment = char(mark - 'A' + 'a');
                        // The 3 closes its middle bar on the left with the f/e tips.
                        const bool threeTip = cell == 3 && x == 1 && (y == 5 || y == 6);
                        want = lit(cell, segment) || threeTip ? litEdge : Black;
                    }
                    const int sx = 9 * cell + x;
                    QVERIFY2(strip.pixel(sx, y) == want,
                             qPrintable(QStringLiteral("cell %1, ").arg(cell) + at(sx, y)));
                }
            }
        }
        for (int gap = 8; gap < 98; gap += 9)
            for (int y = 0; y < 12; ++y)
                QVERIFY2(strip.pixel(gap, y) == Black, qPrintable("gap " + at(gap, y)));
    }

    void glyphs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("rows");
        // K black, T tan, B brown, P light pink, W white
        QTest::newRow("close") << "close"
                               << QStringList{"KTBKKBTK", "TPTBBTPT", "BTWTTWTB", "KBTWWTBK",
                                              "KBTWWTBK", "BTWTTWTB", "TPTBBTPT", "KTBKKBTK"};
        QTest::newRow("minimise") << "minimise"
                                  << QStringList{"KKKKKKKK", "KKKKKKKK", "KKKKKKKK", "KKKKKKKK",
                                                 "KKKKKKKK", "TTTTTTTT", "PPPPPPPP", "BBBBBBBB"};
    }
    void glyphs()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, rows);
        const QImage img(QStringLiteral(":/art/%1.xpm").arg(name));
        QCOMPARE(img.size(), QSize(8, 8));
        const QHash<QChar, QRgb> colour{
            {'K', Black}, {'T', Tan}, {'B', Brown}, {'P', LightPink}, {'W', White}};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QVERIFY2(img.pixel(x, y) == colour.value(rows[y][x]), qPrintable(at(x, y)));
    }

    void titleBars()
    {
        const QImage img = load("title");
        QCOMPARE(img.size(), QSize(90, 10));
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 90; ++x) {
                if (x >= 17 && x <= 51 && y >= 1 && y <= 8)
                    continue; // the lettering
                const int left = x <= 14 ? 1 : 54;
                const int right = x <= 14 ? 14 : 88;
                const bool inBar = x >= left && x <= right;
                const bool end = x == left || x == right;
                QRgb want = Black;
                if (inBar && y == 2)
                    want = end ? Brown : Tan;
                else if (inBar && y == 3)
                    want = LightGrey;
                else if (inBar && y == 6)
                    want = Brown;
                else if (inBar && y == 7)
                    want = end ? Olive : Tan;
                QVERIFY2(img.pixel(x, y) == want, qPrintable(at(x, y)));
            }
        }
    }

    void titleLettering()
    {
        const QImage img = load("title");
        const QList<QRgb> allowed{Black,
                                  White,
                                  LightPink,
                                  qRgb(206, 156, 156),
                                  qRgb(206, 99, 99),
                                  qRgb(206, 49, 49),
                                  qRgb(156, 49, 49),
                                  qRgb(99, 49, 49),
                                  qRgb(49, 0, 0)};
        int white = 0;
        QList<int> inkPerColumn(35, 0);
        for (int y = 1; y <= 8; ++y) {
            for (int x = 17; x <= 51; ++x) {
                const QRgb p = img.pixel(x, y);
                QVERIFY2(allowed.contains(p), qPrintable(at(x, y)));
                white += p == White;
                inkPerColumn[x - 17] += p != Black;
            }
        }
        // Bold letters: mostly white, and ink reaches both ends of the lettering.
        QVERIFY2(white >= 100, qPrintable(QString::number(white)));
        QVERIFY(inkPerColumn.first() > 0);
        QVERIFY(inkPerColumn.last() > 0);
    }

    void icon()
    {
        const QImage img = load("tamzo");
        QCOMPARE(img.size(), QSize(32, 32));
        QVERIFY(img.hasAlphaChannel());
        for (int y = 0; y < 32; ++y) {
            const bool panel = y >= 4 && y <= 27;
            for (int x = 0; x < 32; ++x)
                QVERIFY2(qAlpha(img.pixel(x, y)) == (panel ? 255 : 0), qPrintable(at(x, y)));
        }
        const QRgb silver = qRgb(192, 192, 192);
        const QRgb grey = qRgb(128, 128, 128);
        for (int x = 0; x < 32; ++x) {
            QCOMPARE(img.pixel(x, 4), Black);
            QCOMPARE(img.pixel(x, 27), Black);
        }
        for (int y = 4; y <= 27; ++y) {
            QCOMPARE(img.pixel(0, y), Black);
            QCOMPARE(img.pixel(31, y), Black);
        }
        for (int x = 1; x <= 30; ++x) {
            QCOMPARE(img.pixel(x, 5), silver);
            QCOMPARE(img.pixel(x, 26), grey);
        }
        for (int y = 5; y <= 25; ++y)
            QCOMPARE(img.pixel(1, y), silver);
        for (int y = 6; y <= 26; ++y)
            QCOMPARE(img.pixel(30, y), grey);

        // Digits 1, 2, 3: segment bodies bright green when lit, dark green when not.
        const int digit[3] = {1, 2, 3};
        const int left[3] = {3, 12, 21};
        for (int i = 0; i < 3; ++i) {
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const char mark = Template[y][x];
                    const QRgb p = img.pixel(left[i] + x, 10 + y);
                    if (mark >= 'a' && mark <= 'g') {
                        const QRgb want = lit(digit[i], mark) ? qRgb(0, 255, 0) : qRgb(0, 128, 0);
                        QVERIFY2(p == want, qPrintable(at(left[i] + x, 10 + y)));
                    } else if (mark == '.') {
                        QVERIFY2(p == Black, qPrintable(at(left[i] + x, 10 + y)));
                    }
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestArt)
#include "tst_Art.moc"
