// Date arithmetic and the clock, with TZ pinned to Europe/Helsinki.
#include "DateTime.h"
#include "LocalDates.h"
#include "StandInServices.h"

#include <QTest>
#include <QTimeZone>

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void encodeDate_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("dayNumber");
        QTest::newRow("epoch 1899-12-30") << 1899 << 12 << 30 << true << 0.0;
        QTest::newRow("first day 0001-01-01") << 1 << 1 << 1 << true << -693593.0;
        QTest::newRow("2000-01-01") << 2000 << 1 << 1 << true << 36526.0;
        QTest::newRow("29 Feb 2000 (div 400)") << 2000 << 2 << 29 << true << 36585.0;
        QTest::newRow("29 Feb 2024 (div 4)") << 2024 << 2 << 29 << true << 45351.0;
        QTest::newRow("29 Feb 2100 (div 100)") << 2100 << 2 << 29 << false << 0.0;
        QTest::newRow("29 Feb 2023") << 2023 << 2 << 29 << false << 0.0;
        QTest::newRow("31 April") << 2026 << 4 << 31 << false << 0.0;
        QTest::newRow("31 December 9999") << 9999 << 12 << 31 << true << 2958465.0;
        QTest::newRow("year 0") << 0 << 1 << 1 << false << 0.0;
        QTest::newRow("year 10000") << 10000 << 1 << 1 << false << 0.0;
        QTest::newRow("month 13") << 2026 << 13 << 1 << false << 0.0;
        QTest::newRow("negative day") << 2026 << 1 << -1 << false << 0.0;
    }
    void encodeDate()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, valid);
        QFETCH(double, dayNumber);
        TDateTime v = 12345;
        QCOMPARE(tryEncodeDate(year, month, day, v), valid);
        if (valid) {
            QCOMPARE(v, dayNumber);
            const DateTimeParts p = decodeDateTime(v);
            QCOMPARE(p.year, year);
            QCOMPARE(p.month, month);
            QCOMPARE(p.day, day);
        }
    }

    // Over the whole range, from day -693593 to day 2958465: each date's number is one
    // more than the day before's, and each number decodes to its date.
    void everyDayFollowsTheLast()
    {
        TDateTime previous = date(1, 1, 1) - 1;
        for (int year = 1; year <= 9999; ++year)
            for (int month = 1; month <= 12; ++month)
                for (int day = 1; day <= daysInMonth(year, month); ++day) {
                    TDateTime v = 0;
                    QVERIFY(tryEncodeDate(year, month, day, v));
                    QCOMPARE(v, previous + 1);
                    const DateTimeParts p = decodeDateTime(v);
                    if (p.year != year || p.month != month || p.day != day)
                        QFAIL(qPrintable(QStringLiteral("%1-%2-%3 decodes as %4-%5-%6")
                                             .arg(year)
                                             .arg(month)
                                             .arg(day)
                                             .arg(p.year)
                                             .arg(p.month)
                                             .arg(p.day)));
                    previous = v;
                }
        QCOMPARE(previous, 2958465.0);
    }

    void decodeTimeOfDay()
    {
        const DateTimeParts p = decodeDateTime(at(2024, 5, 17, 14, 3, 20) + 0.5 / 86400.0 / 1000);
        QCOMPARE(p.hour, 14);
        QCOMPARE(p.minute, 3);
        QCOMPARE(p.second, 20);
        // A reading a hair before midnight stays on its day.
        const DateTimeParts late = decodeDateTime(date(2024, 5, 17) + 86399999.0 / 86400000.0);
        QCOMPARE(late.day, 17);
        QCOMPARE(late.msec, 999);
        // Before day 0 too a date plus its time of day reads back as both.
        const DateTimeParts early = decodeDateTime(at(1899, 12, 29, 6, 0, 0));
        QCOMPARE(early.day, 29);
        QCOMPARE(early.hour, 6);
        QCOMPARE(decodeDateTime(at(1, 1, 1, 23, 59, 59)).second, 59);
    }

    // Helsinki, 2026: at 03:00 on 29 March the clocks go on to 04:00 (UTC+2 -> UTC+3),
    // and at 04:00 on 25 October back to 03:00 (UTC+3 -> UTC+2).
    void changeOfHour_data()
    {
        QTest::addColumn<double>("reading");
        QTest::addColumn<QString>("instant"); // UTC
        const auto row = [](const char *name, TDateTime reading, const char *utc) {
            QTest::newRow(name) << reading << QString::fromLatin1(utc);
        };
        // The repeated hour: 03:00-03:59:59 happen first at UTC+3, then at UTC+2.
        row("autumn, before the hour", at(2026, 10, 25, 2, 59, 59), "2026-10-24T23:59:59Z");
        row("autumn, its first second", at(2026, 10, 25, 3, 0, 0), "2026-10-25T00:00:00Z");
        row("autumn, 03:30 twice: the first", at(2026, 10, 25, 3, 30, 0), "2026-10-25T00:30:00Z");
        row("autumn, its last second", at(2026, 10, 25, 3, 59, 59), "2026-10-25T00:59:59Z");
        row("autumn, after the hour", at(2026, 10, 25, 4, 0, 0), "2026-10-25T02:00:00Z");
        // The skipped hour: 03:00-03:59:59 do not occur; the zone's rules put them an
        // hour on, where the clock would read them at the summer offset.
        row("spring, before the gap", at(2026, 3, 29, 2, 59, 59), "2026-03-29T00:59:59Z");
        row("spring, 03:00 skipped", at(2026, 3, 29, 3, 0, 0), "2026-03-29T01:00:00Z");
        row("spring, 03:30 skipped", at(2026, 3, 29, 3, 30, 0), "2026-03-29T01:30:00Z");
        row("spring, after the gap", at(2026, 3, 29, 4, 0, 0), "2026-03-29T01:00:00Z");
        row("summer day", at(2026, 7, 1, 12, 0, 0), "2026-07-01T09:00:00Z");
        row("winter day", at(2026, 12, 1, 12, 0, 0), "2026-12-01T10:00:00Z");
    }
    void changeOfHour()
    {
        QFETCH(double, reading);
        QFETCH(QString, instant);
        const QDateTime expected = QDateTime::fromString(instant, Qt::ISODate);
        QVERIFY(expected.isValid());
        // The C library resolves a reading that occurs twice by the offset of the
        // conversion before: the answer must not depend on it, winter's or summer's.
        for (const int month : {1, 7}) {
            QDateTime(QDate(2026, month, 1), QTime(12, 0)).toMSecsSinceEpoch();
            QCOMPARE(QDateTime::fromMSecsSinceEpoch(localReadingToMSecs(reading), QTimeZone::utc()),
                     expected.toUTC());
        }
        QCOMPARE(localReadingToMSecsCached(reading), expected.toMSecsSinceEpoch());
    }

    void injectedClock()
    {
        const QDateTime fixed(QDate(2024, 5, 17), QTime(14, 3, 20, 250));
        StandInServices standIns;
        standIns.setClock([fixed] { return fixed; });
        QCOMPARE(localNow(), fixed);
        const DateTimeParts p = decodeDateTime(nowDateTime());
        QCOMPARE(p.year, 2024);
        QCOMPARE(p.second, 20);
        QCOMPARE(p.msec, 250);
        // Without one, the machine's clock again: its reading falls between two of the
        // clock's own.
        standIns.setClock({});
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = localNow();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY2(before <= now && now <= after, qPrintable(now.toString(Qt::ISODateWithMs)));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_DateTime.moc"
