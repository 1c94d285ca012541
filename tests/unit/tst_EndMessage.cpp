// The words of the notification at the end of a countdown, in a few locales.
#include "EndMessage.h"

#include <QTest>

namespace
{
constexpr TDateTime Target = 46371.0 + (14.0 * 3600 + 5 * 60 + 9) / 86400; // 15 Dec 2026 14:05:09
constexpr qint64 Second = 1000;
} // namespace

class TestEndMessage : public QObject
{
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("late");
        QTest::addColumn<QString>("body");

        QTest::newRow("British, on time")
            << "en_GB" << 0LL << "Tuesday, 15 December 2026 14:05:09 has come.";
        QTest::newRow("American, on time")
            << "en_US" << 0LL << "Tuesday, December 15, 2026 2:05:09 PM has come.";
        QTest::newRow("German, on time")
            << "de_DE" << 0LL << "Dienstag, 15. Dezember 2026 14:05:09 has come.";
        QTest::newRow("Finnish, on time")
            << "fi_FI" << 0LL << "tiistaina 15. joulukuuta 2026 14.05.09 has come.";
        QTest::newRow("late 10 s") << "en_GB" << 10 * Second + 400
                                   << "Tuesday, 15 December 2026 14:05:09 came 10 seconds before "
                                      "this message.";
        QTest::newRow("late 119 s") << "en_GB" << 119 * Second
                                    << "Tuesday, 15 December 2026 14:05:09 came 119 seconds "
                                       "before this message.";
        QTest::newRow("late 2 min") << "en_GB" << 120 * Second
                                    << "Tuesday, 15 December 2026 14:05:09 came 2 minutes before "
                                       "this message.";
        QTest::newRow("late 3 h") << "en_GB" << 3 * 3600 * Second + 59 * 60 * Second
                                  << "Tuesday, 15 December 2026 14:05:09 came 3 hours before "
                                     "this message.";
        QTest::newRow("late 5 days") << "en_GB" << 5 * 86400 * Second
                                     << "Tuesday, 15 December 2026 14:05:09 came 5 days before "
                                        "this message.";
    }

    void words()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, late);
        QFETCH(QString, body);
        const EndMessage message = endMessage(Target, late, QLocale(locale));
        QCOMPARE(message.summary, QStringLiteral("The countdown has ended"));
        QCOMPARE(message.body, body);
    }
};

QTEST_GUILESS_MAIN(TestEndMessage)
#include "tst_EndMessage.moc"
