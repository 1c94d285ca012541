// The words of the strip's tooltip and accessible description: the target and the time
// left in days, hours, minutes and seconds, or that the moment has passed; in English and
// in the two languages the program ships.
#include "TimeLeftWords.h"
#include "LocaleSpacing.h"
#include "Translated.h"

#include <QTest>

namespace
{
constexpr TDateTime Target = 46371.0 + (14.0 * 3600 + 5 * 60 + 9) / 86400; // 15 Dec 2026 14:05:09
constexpr qint64 Moment = 1'797'000'000'000; // any instant: the words are given it
constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;

const QString English = QStringLiteral("Tuesday, 15 December 2026 14:05:09\n");
const QString German = QStringLiteral("Dienstag, 15. Dezember 2026 14:05:09\n");
const QString Finnish = QStringLiteral("tiistaina 15. joulukuuta 2026 14.05.09\n");
} // namespace

class TestTimeLeftWords : public QObject
{
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<QString>("language"); // of the translation; none for English
        QTest::addColumn<QString>("locale");   // that writes the date
        QTest::addColumn<qint64>("left");      // the moment less the clock
        QTest::addColumn<QString>("words");

        const qint64 fiftyYears = 18263 * Day; // 15 Dec 2026 to 15 Dec 2076
        const qint64 toYear9999 = QDate(2026, 12, 15).daysTo(QDate(9999, 12, 15)) * Day;

        QTest::newRow("one second") << ""
                                    << "C" << Second << English + "1 second left";
        QTest::newRow("rounded down as the count is") << ""
                                                      << "C" << 1499LL << English + "1 second left";
        QTest::newRow("rounded up as the count is") << ""
                                                    << "C" << 1500LL << English + "2 seconds left";
        QTest::newRow("the count shows 0, the moment not yet come")
            << ""
            << "C" << 499LL << English + "Less than a second left";
        QTest::newRow("the moment itself") << ""
                                           << "C" << 0LL << English + "The moment has passed";
        QTest::newRow("a day past") << ""
                                    << "C" << -Day << English + "The moment has passed";
        QTest::newRow("a minute and a second")
            << ""
            << "C" << Minute + Second << English + "1 minute and 1 second left";
        QTest::newRow("hours and seconds, no minutes")
            << ""
            << "C" << 2 * Hour + 5 * Second << English + "2 hours and 5 seconds left";
        QTest::newRow("a whole day") << ""
                                     << "C" << Day << English + "1 day left";
        QTest::newRow("one of each") << ""
                                     << "C" << Day + Hour + Minute + Second
                                     << English + "1 day, 1 hour, 1 minute and 1 second left";
        QTest::newRow("days, hours, minutes and seconds")
            << ""
            << "C" << 3 * Day + 4 * Hour + 5 * Minute + 6 * Second
            << English + "3 days, 4 hours, 5 minutes and 6 seconds left";
        QTest::newRow("fifty years") << ""
                                     << "C" << fiftyYears << English + "18263 days left";
        QTest::newRow("the year 9999, beyond what the count holds")
            << ""
            << "C" << toYear9999 + 59 * Minute
            << English + QStringLiteral("%1 days and 59 minutes left").arg(toYear9999 / Day);
        QTest::newRow("American dates")
            << ""
            << "en_US" << Day
            << QStringLiteral("Tuesday, December 15, 2026 2:05:09 PM\n1 day left");

        QTest::newRow("German, one of each")
            << "de"
            << "de_DE" << Day + Hour + Minute + Second
            << German + "Noch 1 Tag, 1 Stunde, 1 Minute und 1 Sekunde";
        QTest::newRow("German, plurals")
            << "de"
            << "de_DE" << 3 * Day + 4 * Hour + 5 * Minute + 6 * Second
            << German + "Noch 3 Tage, 4 Stunden, 5 Minuten und 6 Sekunden";
        QTest::newRow("German, two units")
            << "de"
            << "de_DE" << 2 * Day + 30 * Second << German + "Noch 2 Tage und 30 Sekunden";
        QTest::newRow("German, under a second")
            << "de"
            << "de_DE" << 300LL << German + "Noch weniger als eine Sekunde";
        QTest::newRow("German, passed")
            << "de"
            << "de_DE" << -Second << German + "Der Zeitpunkt ist vorbei";
        QTest::newRow("Finnish, one of each")
            << "fi"
            << "fi_FI" << Day + Hour + Minute + Second
            << Finnish + "1 päivä, 1 tunti, 1 minuutti ja 1 sekunti jäljellä";
        QTest::newRow("Finnish, plurals")
            << "fi"
            << "fi_FI" << 3 * Day + 4 * Hour + 5 * Minute + 6 * Second
            << Finnish + "3 päivää, 4 tuntia, 5 minuuttia ja 6 sekuntia jäljellä";
        QTest::newRow("Finnish, under a second")
            << "fi"
            << "fi_FI" << 300LL << Finnish + "Alle sekunti jäljellä";
        QTest::newRow("Finnish, passed") << "fi"
                                         << "fi_FI" << 0LL << Finnish + "Hetki on mennyt";
    }

    void words()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(qint64, left);
        QFETCH(QString, words);
        const Translated translated(language);
        QCOMPARE(translated.loaded(), !language.isEmpty());
        const QString shown = timeLeftInWords(Target, Moment, Moment - left, QLocale(locale));
        // American times: either release of the locale data's spacing before PM.
        QVERIFY2(eitherSpaceBeforeMeridiem(words).contains(shown), qPrintable(shown));
    }
};

QTEST_GUILESS_MAIN(TestTimeLeftWords)
#include "tst_TimeLeftWords.moc"
