// The words of the notification at the end of a countdown: in English with the dates of a
// few English locales, and in the two languages the program ships, each with its dates.
#include "EndMessage.h"
#include "LocaleSpacing.h"
#include "Translated.h"

#include <QTest>

namespace
{
// A day count with the time of day as its fraction: 14:05:09 is 50,709 seconds, and divided by
// 86,400 that is about 0.587. The 14.0 makes the sum a double; in whole numbers the division would
// give 0 and the time would be lost.
constexpr TDateTime Target = 46371.0 + (14.0 * 3600 + 5 * 60 + 9) / 86400; // 15 Dec 2026 14:05:09
// Lateness is counted in milliseconds, so 10 * Second in a row is 10,000.
constexpr qint64 Second = 1000;
} // namespace

class TestEndMessage : public QObject
{
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<QString>("language"); // of the translation; none for English
        QTest::addColumn<QString>("locale");   // that writes the date
        // How long after Target the message comes, 0 for on time. The rows write 0LL because Qt
        // Test wants a streamed value to have the type of its column, and a plain 0 is an int.
        QTest::addColumn<qint64>("late");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");

        const QString ended = QStringLiteral("The countdown has ended");
        QTest::newRow("British, on time")
            << ""
            << "en_GB" << 0LL << ended << "Tuesday, 15 December 2026 14:05:09 has come.";
        QTest::newRow("American, on time")
            << ""
            << "en_US" << 0LL << ended << "Tuesday, December 15, 2026 2:05:09 PM has come.";
        QTest::newRow("C, on time")
            << ""
            << "C" << 0LL << ended << "Tuesday, 15 December 2026 14:05:09 has come.";
        // 10,400 ms must read as 10 seconds: the odd part of a second is not told.
        QTest::newRow("late 10 s") << ""
                                   << "en_GB" << 10 * Second + 400 << ended
                                   << "Tuesday, 15 December 2026 14:05:09 came 10 seconds before "
                                      "this message.";
        // The last whole second before the unit changes: 119 s is still told in seconds, while the
        // 120 s of the next row become 2 minutes. A lateness just short of two minutes is
        // therefore not cut down to one.
        QTest::newRow("late 119 s") << ""
                                    << "en_GB" << 119 * Second << ended
                                    << "Tuesday, 15 December 2026 14:05:09 came 119 seconds "
                                       "before this message.";
        QTest::newRow("late 2 min") << ""
                                    << "en_GB" << 120 * Second << ended
                                    << "Tuesday, 15 December 2026 14:05:09 came 2 minutes before "
                                       "this message.";
        // 3 h 59 min is 14,340,000 ms, or 3.98 hours, and must read 3: a unit counts once it is
        // complete, with no rounding to the nearest.
        QTest::newRow("late 3 h") << ""
                                  << "en_GB" << 3 * 3600 * Second + 59 * 60 * Second << ended
                                  << "Tuesday, 15 December 2026 14:05:09 came 3 hours before "
                                     "this message.";
        QTest::newRow("late 5 days") << ""
                                     << "en_GB" << 5 * 86400 * Second << ended
                                     << "Tuesday, 15 December 2026 14:05:09 came 5 days before "
                                        "this message.";

        const QString endedDe = QStringLiteral("Der Countdown ist abgelaufen");
        QTest::newRow("German, on time")
            << "de"
            << "de_DE" << 0LL << endedDe
            << "Der Zeitpunkt ist gekommen: Dienstag, 15. Dezember 2026 14:05:09.";
        // The German sentence names the lateness first and the date last, the English one the
        // other way round, so a translation must be free to place the two in its own order.
        QTest::newRow("German, late 10 s")
            << "de"
            << "de_DE" << 10 * Second << endedDe
            << "Der Zeitpunkt kam 10 Sekunden vor dieser Meldung: Dienstag, 15. Dezember 2026 "
               "14:05:09.";
        QTest::newRow("German, late 5 days")
            << "de"
            << "de_DE" << 5 * 86400 * Second << endedDe
            << "Der Zeitpunkt kam 5 Tage vor dieser Meldung: Dienstag, 15. Dezember 2026 "
               "14:05:09.";
        const QString endedFi = QStringLiteral("Lähtölaskenta on päättynyt");
        // The Finnish date has its weekday in the form for "on Tuesday" and dots between hours,
        // minutes and seconds.
        QTest::newRow("Finnish, on time")
            << "fi"
            << "fi_FI" << 0LL << endedFi
            << "Hetki on koittanut: tiistaina 15. joulukuuta 2026 14.05.09.";
        QTest::newRow("Finnish, late 3 h")
            << "fi"
            << "fi_FI" << 3 * 3600 * Second << endedFi
            << "Hetki koitti 3 tuntia ennen tätä viestiä: tiistaina 15. joulukuuta 2026 14.05.09.";
    }

    void words()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(qint64, late);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        const Translated translated(language);
        // Checked before the words are compared, so that a translation that fails to load shows up
        // here and not as a puzzling difference of text below. A row without a language must have
        // none loaded.
        QCOMPARE(translated.loaded(), !language.isEmpty());
        // The locale shapes the date and the translation the words, hence two columns: the British
        // and American rows share their English but not their date.
        const EndMessage message = endMessage(Target, late, QLocale(locale));
        QCOMPARE(message.summary, summary);
        // American times: either release of the locale data's spacing before PM.
        QVERIFY2(eitherSpaceBeforeMeridiem(body).contains(message.body), qPrintable(message.body));
    }
};

QTEST_GUILESS_MAIN(TestEndMessage)
#include "tst_EndMessage.moc"
