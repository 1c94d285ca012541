// The number rules of the fields and the settings file: a table of texts, each read by
// the settings file's integer rule and by the decimal rule alone.
#include "Numbers.h"

#include <QTest>

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void parseIniInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("hex"); // a hexadecimal form, which the decimal rule refuses

        QTest::newRow("plain") << "2024" << true << 2024 << false;
        QTest::newRow("0x prefix") << "0x1F" << true << 31 << true;
        QTest::newRow("0X prefix") << "0X1f" << true << 31 << true;
        QTest::newRow("dollar hex") << "$7E8" << true << 2024 << true;
        QTest::newRow("lone 0x") << "0x" << false << 0 << false;
        QTest::newRow("0x then junk") << "0xG" << false << 0 << false;
        QTest::newRow("hex without prefix") << "1F" << false << 0 << false;
        QTest::newRow("all ones is -1") << "$FFFFFFFF" << true << -1 << true;
        QTest::newRow("0x all ones") << "0xffffffff" << true << -1 << true;
        QTest::newRow("high bit") << "$80000000" << true << int(0x80000000u) << true;
        QTest::newRow("nine hex digits") << "$100000000" << false << 0 << false;
        QTest::newRow("leading zeros not counted") << "$000000001" << true << 1 << true;
        QTest::newRow("many leading zeros") << "$0000000000000000FFFFFFFF" << true << -1 << true;
        QTest::newRow("plus sign") << "+5" << true << 5 << false;
        QTest::newRow("minus zero") << "-0" << true << 0 << false;
        QTest::newRow("negative") << "-17" << true << -17 << false;
        QTest::newRow("leading space") << " 5" << true << 5 << false;
        QTest::newRow("leading spaces before hex") << "  $A" << true << 10 << true;
        QTest::newRow("space before 0x stops the prefix") << " 0x1F" << false << 0 << false;
        QTest::newRow("trailing space") << "5 " << false << 0 << false;
        QTest::newRow("leading tab") << "\t5" << false << 0 << false;
        QTest::newRow("space after sign") << "- 5" << false << 0 << false;
        QTest::newRow("empty") << "" << false << 0 << false;
        QTest::newRow("only spaces") << "   " << false << 0 << false;
        QTest::newRow("lone plus") << "+" << false << 0 << false;
        QTest::newRow("lone minus") << "-" << false << 0 << false;
        QTest::newRow("lone dollar") << "$" << false << 0 << false;
        QTest::newRow("signed hex") << "-$5" << false << 0 << false;
        QTest::newRow("max") << "2147483647" << true << 2147483647 << false;
        QTest::newRow("max plus one") << "2147483648" << false << 0 << false;
        QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1) << false;
        QTest::newRow("min minus one") << "-2147483649" << false << 0 << false;
        QTest::newRow("huge decimal") << "99999999999999999999999" << false << 0 << false;
        QTest::newRow("decimal leading zeros") << "0000000000000012" << true << 12 << false;
        QTest::newRow("letters") << "yes" << false << 0 << false;
        QTest::newRow("decimal point") << "5.0" << false << 0 << false;
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0665") << false << 0 << false;
        QTest::newRow("fullwidth hex digit") << QString::fromUtf8("$\uFF21") << false << 0 << false;
        QTest::newRow("embedded NUL")
            << QString(QStringLiteral("5") + QChar(0)) << false << 0 << false;
    }

    void parseIniInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        QFETCH(bool, hex);

        int result = 12345;
        QCOMPARE(::parseIniInteger(text, result), ok);
        QCOMPARE(result, ok ? value : 12345);
        // The decimal rule, which the spin edit applies alone, reads the same but for the
        // hexadecimal forms.
        int decimal = 12345;
        QCOMPARE(parseDecimal(text, decimal), ok && !hex);
        QCOMPARE(decimal, ok && !hex ? value : 12345);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_Numbers.moc"
