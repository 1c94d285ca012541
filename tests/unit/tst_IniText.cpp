// The INI text rules on bytes alone: no file is touched.
#include "IniText.h"

#include "IniTextCases.h"

#include <QtTest>

class tst_IniText : public QObject
{
    Q_OBJECT

private slots:
    void find_data() { readRows(); }
    void find()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, expected);

        const std::optional<QString> value = iniTextFind(content, section, key);
        QCOMPARE(value.has_value(), found);
        QCOMPARE(value.value_or(QString()), expected);
    }

    void write_data() { writeRows(); }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);

        QByteArray text = before;
        QVERIFY(iniTextWrite(text, section, key, value));
        QCOMPARE(text, after);
        QCOMPARE(iniTextFind(text, section, key), std::optional(value.trimmed()));
        // Setting the same value again changes no byte.
        QVERIFY(iniTextWrite(text, section, key, value));
        QCOMPARE(text, after);
    }

    void unwritableNamesRefused_data() { unwritableNameRows(); }
    void unwritableNamesRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);

        QByteArray text("[Tamzo]\nDay=3\n");
        QVERIFY(!iniTextWrite(text, section, key, value));
        QCOMPARE(text, QByteArray("[Tamzo]\nDay=3\n"));
    }
};

QTEST_GUILESS_MAIN(tst_IniText)
#include "tst_IniText.moc"
