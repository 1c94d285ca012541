#include "MulDiv.h"

#include <QTest>
#include <climits>

class TestMulDiv : public QObject
{
    Q_OBJECT

private slots:
    void mulDiv_data();
    void mulDiv();
};

void TestMulDiv::mulDiv_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");

    QTest::newRow("exact") << 6 << 7 << 3 << 14;
    QTest::newRow("below half rounds down") << 126 << 1 << 254 << 0;
    QTest::newRow("half rounds up") << 127 << 1 << 254 << 1;
    QTest::newRow("above half rounds up") << 2 << 120 << 255 << 1;
    QTest::newRow("negative half away from zero") << 127 << -1 << 254 << -1;
    QTest::newRow("negative below half towards zero") << 1 << -126 << 254 << 0;
    QTest::newRow("negative above half") << 1 << -128 << 254 << -1;
    QTest::newRow("negative divisor half") << 5 << 1 << -2 << -3;
    QTest::newRow("both negative half") << -7 << -1 << 2 << 4;
    QTest::newRow("negative numerator and divisor") << -7 << 1 << -2 << 4;
    QTest::newRow("product beyond 32 bits") << INT_MAX << INT_MAX << INT_MAX << INT_MAX;
    QTest::newRow("large negative product") << INT_MIN << 2 << 4 << INT_MIN / 2;
    QTest::newRow("zero divisor") << 5 << 7 << 0 << -1;
    QTest::newRow("quotient beyond int") << INT_MAX << 2 << 1 << -1;
}

void TestMulDiv::mulDiv()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
}

QTEST_GUILESS_MAIN(TestMulDiv)
#include "tst_MulDiv.moc"
