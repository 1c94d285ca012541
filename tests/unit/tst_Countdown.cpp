// The count of seconds left, its rounding and the tick's interval, on the pure functions,
// with TZ pinned to Europe/Helsinki.
#include "Countdown.h"
#include "LocalDates.h"

#include <QTest>
#include <QTimeZone>
#include <limits>

class TestCountdown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // December in Helsinki is UTC+2: the fixture values below rely on it.
        QCOMPARE(QDateTime(QDate(2026, 12, 15), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void remaining_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("seconds");
        const TDateTime noon = at(2026, 12, 15, 12, 0, 0);
        QTest::newRow("11:59:58.400 -> 2") << noon << instant(2026, 12, 15, 11, 59, 58, 400) << 2;
        QTest::newRow("11:59:58.600 -> 1") << noon << instant(2026, 12, 15, 11, 59, 58, 600) << 1;
        // The step itself: 1.5 s left still shows 2, a millisecond less shows 1, the
        // first reading tickInterval() takes as on time.
        QTest::newRow("11:59:58.500 -> 2") << noon << instant(2026, 12, 15, 11, 59, 58, 500) << 2;
        QTest::newRow("11:59:58.501 -> 1") << noon << instant(2026, 12, 15, 11, 59, 58, 501) << 1;
        QTest::newRow("11:59:59.600 -> 0") << noon << instant(2026, 12, 15, 11, 59, 59, 600) << 0;
        QTest::newRow("12:00:00.000 -> 0") << noon << instant(2026, 12, 15, 12, 0, 0, 0) << 0;
        QTest::newRow("past -> 0") << noon << instant(2026, 12, 16, 8, 0, 0, 0) << 0;
        QTest::newRow("zero date-time -> 0") << 0.0 << instant(2026, 12, 15, 8, 0, 0, 0) << 0;
        QTest::newRow("one day") << at(2026, 12, 16, 9, 30, 0) << instant(2026, 12, 15, 9, 30, 0, 0)
                                 << 86400;
        // Helsinki is UTC+2 in December and UTC+3 in July: the wall clocks differ
        // by 212 days but the instants by one hour less.
        QTest::newRow("across DST") << at(2027, 7, 15, 12, 0, 0)
                                    << instant(2026, 12, 15, 12, 0, 0, 0) << 212 * 86400 - 3600;
        // 50 years ahead, DST the same at both ends (both in December).
        QTest::newRow("50 years") << at(2076, 12, 15, 12, 0, 0)
                                  << instant(2026, 12, 15, 12, 0, 0, 0)
                                  << int((date(2076, 12, 15) - date(2026, 12, 15)) * 86400);
        QTest::newRow("beyond 32 bits")
            << at(9999, 12, 31, 23, 59, 59) << instant(2026, 12, 15, 12, 0, 0, 0)
            << std::numeric_limits<int>::max();
        // 03:30 on 28 March 2027 does not exist in Helsinki (03:00 -> 04:00).
        QTest::newRow("spring-forward gap")
            << at(2027, 3, 28, 3, 30, 0) << instant(2027, 3, 28, 2, 30, 0, 0) << 3600;
        // 03:30 on 25 October 2026 occurs twice; seen at 02:59:45 summer time (23:59:45
        // UTC), the first is 30 min 15 s away, the second an hour later.
        QTest::newRow("repeated hour, the first")
            << at(2026, 10, 25, 3, 30, 0)
            << QDateTime(QDate(2026, 10, 24), QTime(23, 59, 45), QTimeZone::utc()).toMSecsSinceEpoch()
            << 1815;
    }
    void remaining()
    {
        QFETCH(double, target);
        QFETCH(qint64, now);
        QFETCH(int, seconds);
        QCOMPARE(remainingSeconds(target, now), seconds);
    }

    // The count remembers the target's instant, but not across a change of zone:
    // the same reading is another instant in another zone, and the same instant in
    // a zone file replaced by another.
    void rememberedTargetFollowsTheZone()
    {
        const TDateTime target = at(2027, 1, 1, 0, 0, 0);
        const qint64 now = instant(2026, 12, 31, 23, 0, 0, 0); // Helsinki
        QCOMPARE(remainingSeconds(target, now), 3600);
        QCOMPARE(remainingSeconds(target, now), 3600);
        qputenv("TZ", "Europe/London"); // two hours behind Helsinki in winter
        tzset();
        QCOMPARE(remainingSeconds(target, now), 3 * 3600);
        qputenv("TZ", "Europe/Helsinki");
        tzset();
        QCOMPARE(remainingSeconds(target, now), 3600);
    }

    // After a tick that read the clock at this millisecond of a second, the timer runs
    // with this interval: a second when the tick landed just after the step (.501 to
    // .507), else just as long as it takes to reach .502, the first reading after a step
    // with a millisecond of room. The phase is the same before the epoch.
    void tickInterval_data()
    {
        QTest::addColumn<int>("msec");
        QTest::addColumn<int>("interval");
        QTest::newRow(".000") << 0 << 502;
        QTest::newRow(".250") << 250 << 252;
        QTest::newRow(".499") << 499 << 3;
        QTest::newRow(".500") << 500 << 2;
        QTest::newRow(".501, just stepped") << 501 << 1000;
        QTest::newRow(".502, on time") << 502 << 1000;
        QTest::newRow(".507, late within the room") << 507 << 1000;
        QTest::newRow(".508, late") << 508 << 994;
        QTest::newRow(".999") << 999 << 503;
    }
    void tickInterval()
    {
        QFETCH(int, msec);
        QFETCH(int, interval);
        QCOMPARE(::tickInterval(instant(2026, 12, 15, 11, 59, 0, msec)), interval);
        QCOMPARE(::tickInterval(instant(1969, 12, 31, 23, 59, 0, msec)), interval);
    }
};

QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_Countdown.moc"
