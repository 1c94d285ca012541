// One language per message: the locale that writes the date for words in a language,
// from the user's locales as the environment names them.
#include "MessageLocale.h"

#include <QTest>

class TestMessageLocale : public QObject
{
    Q_OBJECT

private slots:
    void pick_data()
    {
        QTest::addColumn<QStringList>("user"); // the locale for dates, then the user's
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("date"); // 15 December 2026 as it then reads

        QTest::newRow("German user, German words")
            << QStringList{"de_DE.UTF-8", "de_DE"} << QLocale::German << "de_DE"
            << "Dienstag, 15. Dezember 2026";
        QTest::newRow("Austrian user keeps the Austrian dates")
            << QStringList{"de_AT.UTF-8", "de_AT"} << QLocale::German << "de_AT"
            << "Dienstag, 15. Dezember 2026";
        QTest::newRow("German asked by LANGUAGE, dates of the C locale")
            << QStringList{"C.UTF-8", "de_DE"} << QLocale::German << "de_DE"
            << "Dienstag, 15. Dezember 2026";
        QTest::newRow("Finnish words, German dates set apart: Finnish dates")
            << QStringList{"de_DE.UTF-8", "fi_FI"} << QLocale::Finnish << "fi_FI"
            << "tiistaina 15. joulukuuta 2026";
        QTest::newRow("French user, no translation: English words, C dates")
            << QStringList{"fr_FR.UTF-8", "fr_FR"} << QLocale::English << "C"
            << "Tuesday, 15 December 2026";
        QTest::newRow("French preferred over German, German words")
            << QStringList{"fr_FR.UTF-8", "fr_FR"} << QLocale::German << "de_DE"
            << "Dienstag, 15. Dezember 2026";
        QTest::newRow("British user")
            << QStringList{"en_GB.UTF-8", "en_GB"} << QLocale::English << "en_GB"
            << "Tuesday, 15 December 2026";
        QTest::newRow("American user")
            << QStringList{"en_US.UTF-8", "en_US"} << QLocale::English << "en_US"
            << "Tuesday, December 15, 2026";
        QTest::newRow("the C locale") << QStringList{"C.UTF-8", "C"} << QLocale::English << "C"
                                      << "Tuesday, 15 December 2026";
        QTest::newRow("nothing set") << QStringList{} << QLocale::English << "C"
                                     << "Tuesday, 15 December 2026";
    }

    void pick()
    {
        QFETCH(QStringList, user);
        QFETCH(QLocale::Language, language);
        QFETCH(QString, expected);
        QFETCH(QString, date);
        QList<QLocale> locales;
        for (const QString &name : user)
            locales << QLocale(name);
        const QLocale picked = localeForWords(locales, language);
        QCOMPARE(picked.name(), QLocale(expected).name());
        QCOMPARE(picked.toString(QDate(2026, 12, 15), QLocale::LongFormat), date);
    }
};

QTEST_GUILESS_MAIN(TestMessageLocale)
#include "tst_MessageLocale.moc"
