// The LED display, painted on the offscreen platform. The strip used here gives
// every cell its own flat colour, so each drawn cell tells which glyph it shows.
#include "PaintCounter.h"
#include "WidgetImages.h"
#include "ZeDigi.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace
{
QRgb cellColour(int n)
{
    return qRgb(20 + n * 20, 200 - n * 15, 40 + n * 5);
}

QImage flatStrip(int width = 98, int height = 12)
{
    QImage strip(width, height, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 255)); // gap columns: must never be shown
    for (int n = 0; n <= 10; ++n)
        for (int y = 0; y < 12 && y < height; ++y)
            for (int x = 9 * n; x < 9 * n + 8 && x < width; ++x)
                strip.setPixel(x, y, cellColour(n));
    return strip;
}

// What the display must show: glyph indices per cell, left to right.
QImage expected(const QList<int> &cells)
{
    QImage img(int(cells.size()) * 9 + 1, 14, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int k = 0; k < cells.size(); ++k)
        for (int y = 1; y <= 12; ++y)
            for (int x = 9 * k + 1; x <= 9 * k + 8; ++x)
                img.setPixel(x, y, cellColour(cells[k]));
    return img;
}

// The same with the focus mark: a white one-pixel frame along the display's edge.
QImage withFocusMark(QImage img)
{
    for (int x = 0; x < img.width(); ++x) {
        img.setPixel(x, 0, qRgb(255, 255, 255));
        img.setPixel(x, img.height() - 1, qRgb(255, 255, 255));
    }
    for (int y = 0; y < img.height(); ++y) {
        img.setPixel(0, y, qRgb(255, 255, 255));
        img.setPixel(img.width() - 1, y, qRgb(255, 255, 255));
    }
    return img;
}

// Where a cell of a display lies, in the display's coordinates.
QRect cellPlace(int cell)
{
    return QRect(9 * cell + 1, 1, 8, 12);
}

} // namespace

class TestZeDigi : public QObject
{
    Q_OBJECT

    static QImage shown(TZeDigi &d)
    {
        d.repaint();
        return grabbed(d);
    }

private slots:
    void cells_data()
    {
        QTest::addColumn<int>("digis");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("cells");
        const int U = 10;
        QTest::newRow("0 in 12 cells") << 12 << 0 << QList<int>{U, U, U, U, U, U, U, U, U, U, U, 0};
        QTest::newRow("1234567890 in 12 cells")
            << 12 << 1234567890 << QList<int>{U, U, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
        QTest::newRow("12345 fills 5 cells") << 5 << 12345 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("123456 in 5 cells keeps the leading digits")
            << 5 << 123456 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("largest value")
            << 12 << 2147483647 << QList<int>{U, U, 2, 1, 4, 7, 4, 8, 3, 6, 4, 7};
        QTest::newRow("negative reads as 0") << 3 << -42 << QList<int>{U, U, 0};
        QTest::newRow("no cells") << 0 << 7 << QList<int>{};
    }
    void cells()
    {
        QFETCH(int, digis);
        QFETCH(int, value);
        QFETCH(QList<int>, cells);
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setDigiBitmap(flatStrip());
        d->setDigis(digis);
        d->setValue(value);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const QImage img = shown(*d);
        QCOMPARE(d->size(), QSize(digis * 9 + 1, 14));
        QCOMPARE(img, expected(cells));
    }

    // One display through a run of changes: each picture must be whole, whatever the
    // display showed before.
    void sequences_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("newStripAt"); // before the value at this index; -1: never
        QTest::addColumn<int>("newDigisAt"); // the same, to 6 cells
        QTest::newRow("a countdown's steps")
            << QList<int>{1000, 999, 998, 990, 989, 100, 99, 0} << -1 << -1;
        QTest::newRow("longer, shorter, the same, negative")
            << QList<int>{7, 123456789, 7, 7, -5, 2147483647, 10} << -1 << -1;
        QTest::newRow("a new strip between two values") << QList<int>{4321, 4321, 4320} << 1 << -1;
        QTest::newRow("fewer cells between two values") << QList<int>{98765, 98765, 12} << -1 << 1;
    }
    void sequences()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, newStripAt);
        QFETCH(int, newDigisAt);
        const int U = 10;
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setDigiBitmap(flatStrip());
        d->setDigis(12);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        int digis = 12;
        for (int i = 0; i < values.size(); ++i) {
            if (i == newStripAt) {
                // The same strip, its cells in reverse order.
                QImage strip = flatStrip();
                for (int n = 0; n <= 10; ++n)
                    for (int y = 0; y < 12; ++y)
                        for (int x = 0; x < 8; ++x)
                            strip.setPixel(9 * n + x, y, cellColour(10 - n));
                d->setDigiBitmap(strip);
            }
            if (i == newDigisAt) {
                digis = 6;
                d->setDigis(digis);
            }
            d->setValue(values[i]);
            const QString text = QString::number(qMax(0, values[i])).left(digis);
            QList<int> cells(digis - text.size(), U);
            for (QChar c : text)
                cells << c.digitValue();
            if (newStripAt >= 0 && i >= newStripAt)
                for (int &c : cells)
                    c = 10 - c;
            QVERIFY2(shown(*d) == expected(cells), qPrintable(QString::number(values[i])));
        }
    }

    void newDisplayHasFiveCells()
    {
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setDigiBitmap(flatStrip());
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(shown(*d), expected({10, 10, 10, 10, 0}));
        QCOMPARE(d->size(), QSize(46, 14));
    }

    void sizeRestoredByPaint()
    {
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setDigiBitmap(flatStrip());
        d->setDigis(12);
        d->setValue(305);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        d->resize(50, 30);
        QCOMPARE(shown(*d), expected({10, 10, 10, 10, 10, 10, 10, 10, 10, 3, 0, 5}));
        QCOMPARE(d->size(), QSize(109, 14));
        d->setDigis(5); // 12 -> 5: narrower, still right-aligned
        QCOMPARE(shown(*d), expected({10, 10, 3, 0, 5}));
        QCOMPARE(d->width(), 46);
    }

    void everyWriteRepaints()
    {
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setDigiBitmap(flatStrip());
        QVERIFY(showSettled(parent));
        PaintCounter counter;
        d->installEventFilter(&counter);
        d->setValue(7);
        QCOMPARE(counter.count, 1);
        d->setValue(7); // the same value again: painted again
        QCOMPARE(counter.count, 2);
        d->setDigis(5);
        QCOMPARE(counter.count, 3);
        d->setDigiBitmap(flatStrip());
        QCOMPARE(counter.count, 4);
    }

    void newStripShowsAtOnce()
    {
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setDigiBitmap(flatStrip());
        d->setValue(8);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QImage other = flatStrip();
        other.fill(qRgb(1, 2, 3));
        d->setDigiBitmap(other);
        QCOMPARE(d->DigiBitmap(), other);
        const QImage img = d->grab().toImage();
        QCOMPARE(img.pixel(9 * 4 + 1, 1), qRgb(1, 2, 3));
        QCOMPARE(img.pixel(0, 0), qRgb(0, 0, 0));
    }

    void shortStripLeavesMissingCellsBlack()
    {
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setDigiBitmap(flatStrip(40, 12)); // cells 0..3 only
        d->setDigis(3);
        d->setValue(29);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QImage want = expected({10, 2, 9});
        for (int y = 1; y <= 12; ++y)
            for (int x = 1; x <= 8; ++x) {
                want.setPixel(x, y, qRgb(0, 0, 0));      // unlit cell missing
                want.setPixel(18 + x, y, qRgb(0, 0, 0)); // 9 missing
            }
        QCOMPARE(shown(*d), want);
    }

    void spokenCount_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("words");
        QTest::newRow("many") << 123 << "123 seconds left";
        QTest::newRow("two") << 2 << "2 seconds left";
        QTest::newRow("one is singular") << 1 << "1 second left";
        QTest::newRow("none left") << 0 << "0 seconds left";
        QTest::newRow("negative reads as what is shown") << -1 << "0 seconds left";
        QTest::newRow("largest value") << 2147483647 << "2147483647 seconds left";
    }
    void spokenCount()
    {
        QFETCH(int, value);
        QFETCH(QString, words);
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setDigiBitmap(flatStrip());
        d->setAccessibleName(QStringLiteral("Countdown"));
        d->setValue(value);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(d);
        QVERIFY(iface);
        // A button, which a click (or Enter) presses; announced as it takes the focus with
        // its name, its role and the count as its description.
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Countdown"));
        QCOMPARE(iface->text(QAccessible::Description), words);
        QVERIFY(iface->state().readOnly);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(words.size()));
        QCOMPARE(text->text(0, text->characterCount()), words);
        QCOMPARE(text->text(0, 3), words.left(3));
        QCOMPARE(text->selectionCount(), 0);
    }

    void textFollowsEveryValue()
    {
        // One interface lives as long as the display; each read gives the value of now.
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(d)->textInterface();
        QVERIFY(text);
        const QList<QPair<int, QString>> steps = {{86400, "86400 seconds left"},
                                                  {86399, "86399 seconds left"},
                                                  {1, "1 second left"},
                                                  {0, "0 seconds left"}};
        for (const auto &[value, words] : steps) {
            d->setValue(value);
            QCOMPARE(text->text(0, text->characterCount()), words);
        }
    }

    // Each character of the words has its place on the screen: a digit the cell that
    // shows it, the words around the number the whole display; a point of the display
    // gives back the digit drawn there, or the first word around the number.
    void characterPlaces_data()
    {
        QTest::addColumn<int>("digis");
        QTest::addColumn<int>("value");
        // Per character of the words: the cell it stands in, -1 for the whole display,
        // -2 for none (a digit the cells cut off).
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<int>("offOffset"); // the offset a point off the digits reads
        const QList<int> words = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        QTest::newRow("123 in 12 cells") << 12 << 123 << QList<int>{9, 10, 11} + words << 4;
        QTest::newRow("1 in 12 cells, singular")
            << 12 << 1 << QList<int>{11} + words.mid(1) << 2;
        QTest::newRow("12345 fills 5 cells") << 5 << 12345 << QList<int>{0, 1, 2, 3, 4} + words
                                             << 6;
        QTest::newRow("123456 in 5 cells: the 6 is cut off")
            << 5 << 123456 << QList<int>{0, 1, 2, 3, 4, -2} + words << 7;
        QTest::newRow("negative reads as the 0 shown") << 3 << -42 << QList<int>{2} + words << 2;
    }
    void characterPlaces()
    {
        QFETCH(int, digis);
        QFETCH(int, value);
        QFETCH(QList<int>, places);
        QFETCH(int, offOffset);
        QWidget parent;
        parent.resize(200, 40);
        auto *d = new TZeDigi(&parent);
        d->move(7, 9);
        d->setDigiBitmap(flatStrip());
        d->setDigis(digis);
        d->setValue(value);
        QVERIFY(showSettled(parent));
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(d)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(places.size()));
        const QRect display(d->mapToGlobal(QPoint(0, 0)), QSize(9 * digis + 1, 14));
        for (int i = 0; i < places.size(); ++i) {
            const QRect want = places[i] == -2   ? QRect()
                               : places[i] == -1 ? display
                                                 : cellPlace(places[i]).translated(display.topLeft());
            const QRect got = text->characterRect(i);
            QVERIFY2(got == want, qPrintable(QStringLiteral("offset %1: %2,%3 %4x%5")
                                                 .arg(i)
                                                 .arg(got.x())
                                                 .arg(got.y())
                                                 .arg(got.width())
                                                 .arg(got.height())));
            QVERIFY(got.isEmpty() || display.contains(got));
            if (places[i] >= 0)
                QCOMPARE(text->offsetAtPoint(got.center()), i);
        }
        QCOMPARE(text->characterRect(-1), QRect());
        QCOMPARE(text->characterRect(int(places.size())), QRect());
        // The frame's corner lies on no digit; a point beside the display on none at all.
        QCOMPARE(text->offsetAtPoint(display.topLeft()), offOffset);
        QCOMPARE(text->offsetAtPoint(display.topLeft() - QPoint(1, 1)), -1);
        // The text has no attributes: one run over all of it.
        int start = -1;
        int end = -1;
        text->attributes(2, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, int(places.size()));
    }

    // Where its owner lets it take the focus, Enter or Space clicks it, once per press.
    void keysClick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << false << 1;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false
                                      << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false << 1;
        QTest::newRow("Enter held: the repeats") << int(Qt::Key_Return) << 0 << true << 0;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false
                                    << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << 0 << false << 0;
    }
    void keysClick()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QFETCH(int, clicks);
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setFocusPolicy(Qt::TabFocus);
        parent.show();
        parent.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        d->clearFocus();
        d->setFocus(Qt::TabFocusReason);
        QVERIFY(d->hasFocus());
        QSignalSpy spy(d, &TZeDigi::OnClick);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(),
                        autoRepeat);
        QApplication::sendEvent(d, &press);
        QCOMPARE(spy.count(), clicks);
    }

    // The mark of a focus the keyboard brought: the display as ever, framed in white;
    // a focus given any other way leaves it exactly as a mouse user sees it.
    void focusMark_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("marked");
        QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << true;
        QTest::newRow("window activated") << int(Qt::ActiveWindowFocusReason) << false;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << false;
    }
    void focusMark()
    {
        QFETCH(int, reason);
        QFETCH(bool, marked);
        QWidget parent;
        auto *d = new TZeDigi(&parent);
        d->setFocusPolicy(Qt::TabFocus);
        d->setDigiBitmap(flatStrip());
        d->setDigis(4);
        d->setValue(37);
        parent.show();
        parent.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        const QImage plain = expected({10, 10, 3, 7});
        // The display may have taken the focus as its window became active: from none.
        d->clearFocus();
        QCOMPARE(shown(*d), plain);
        d->setFocus(Qt::FocusReason(reason));
        QVERIFY(d->hasFocus());
        QCOMPARE(shown(*d), marked ? withFocusMark(plain) : plain);
        // Gone with the focus, and with a press of the mouse.
        d->clearFocus();
        QCOMPARE(shown(*d), plain);
        d->setFocus(Qt::FocusReason(reason));
        QTest::mousePress(d, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(shown(*d), plain);
    }
};

QTEST_MAIN(TestZeDigi)
#include "tst_ZeDigi.moc"
