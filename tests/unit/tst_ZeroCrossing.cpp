// When the count reaching 0 is the end of a countdown, and when it is not.
#include "ZeroCrossing.h"

#include <QTest>

Q_DECLARE_METATYPE(TZeroCrossing::Verdict)

namespace
{
constexpr TDateTime Target = 46371.0 + 14.0 / 24; // 15 December 2026 14:00:00
constexpr TDateTime Other = 46371.0 + 13.0 / 24;
constexpr TDateTime Impossible = 0; // what the settings dialog reads for 31 April
constexpr qint64 Second = 1000;
constexpr int NoTick = -1; // the run has just started: no tick before this one
} // namespace

class TestZeroCrossing : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data()
    {
        QTest::addColumn<int>("countBefore");
        QTest::addColumn<bool>("targetChanged");
        QTest::addColumn<TDateTime>("target");
        QTest::addColumn<int>("countNow");
        QTest::addColumn<qint64>("sinceMoment");
        QTest::addColumn<TZeroCrossing::Verdict>("expected");

        // Time passed: the tick lands just after the count steps, half a second before
        // the moment itself.
        QTest::newRow("1 to 0 on time")
            << 1 << false << Target << 0 << -498LL << TZeroCrossing::Ended;
        QTest::newRow("2 to 0, a tick lost under load")
            << 2 << false << Target << 0 << 600LL << TZeroCrossing::Ended;
        QTest::newRow("just under late")
            << 1 << false << Target << 0 << 5 * Second - 1 << TZeroCrossing::Ended;
        QTest::newRow("late from the bound on")
            << 1 << false << Target << 0 << 5 * Second << TZeroCrossing::EndedLate;
        QTest::newRow("stopped across the moment")
            << 3 << false << Target << 0 << 10 * Second << TZeroCrossing::EndedLate;
        QTest::newRow("slept for hours")
            << 7200 << false << Target << 0 << 3 * 3600 * Second << TZeroCrossing::EndedLate;

        // A 0 that time did not bring.
        QTest::newRow("first tick, target long past")
            << NoTick << false << Target << 0 << 60 * Second << TZeroCrossing::Quiet;
        QTest::newRow("first tick, target just past")
            << NoTick << false << Target << 0 << -400LL << TZeroCrossing::Quiet;
        QTest::newRow("edit moved the target into the past")
            << 100 << true << Other << 0 << 3600 * Second << TZeroCrossing::Quiet;
        QTest::newRow("edit to a moment just passing")
            << 1 << true << Other << 0 << -300LL << TZeroCrossing::Quiet;
        QTest::newRow("edit to an impossible date")
            << 100 << true << Impossible << 0 << 4'000'000'000'000LL << TZeroCrossing::Quiet;
        QTest::newRow("impossible date stays")
            << 0 << false << Impossible << 0 << 4'000'000'000'000LL << TZeroCrossing::Quiet;
        QTest::newRow("0 stays 0")
            << 0 << false << Target << 0 << 2 * Second << TZeroCrossing::Quiet;

        // Counting on.
        QTest::newRow("2 to 1") << 2 << false << Target << 1 << -1498LL << TZeroCrossing::Quiet;
        QTest::newRow("first tick, target ahead")
            << NoTick << false << Target << 5 << -5000LL << TZeroCrossing::Quiet;
        QTest::newRow("new target ahead after 0")
            << 0 << true << Other << 5 << -5000LL << TZeroCrossing::Quiet;
        QTest::newRow("clock set back after 0")
            << 0 << false << Target << 3 << -3000LL << TZeroCrossing::Quiet;
    }

    void verdict()
    {
        QFETCH(int, countBefore);
        QFETCH(bool, targetChanged);
        QFETCH(TDateTime, target);
        QFETCH(int, countNow);
        QFETCH(qint64, sinceMoment);
        QFETCH(TZeroCrossing::Verdict, expected);

        TZeroCrossing crossing;
        if (countBefore != NoTick) {
            const TDateTime before = targetChanged ? Target : target;
            QCOMPARE(crossing.tick(before, countBefore, -countBefore * Second),
                     TZeroCrossing::Quiet);
        }
        QCOMPARE(crossing.tick(target, countNow, sinceMoment), expected);
    }

    // One notice per crossing; a new target ahead arms it again, and the values a
    // year passes through while it is typed say nothing.
    void onePerCrossing()
    {
        TZeroCrossing crossing;
        const auto tick = [&](TDateTime target, int count) {
            return crossing.tick(target, count, -count * Second);
        };
        QCOMPARE(tick(Target, 2), TZeroCrossing::Quiet);
        QCOMPARE(tick(Target, 1), TZeroCrossing::Quiet);
        QCOMPARE(tick(Target, 0), TZeroCrossing::Ended);
        QCOMPARE(tick(Target, 0), TZeroCrossing::Quiet);
        QCOMPARE(tick(Target, 0), TZeroCrossing::Quiet);

        QCOMPARE(tick(Other, 2), TZeroCrossing::Quiet);
        QCOMPARE(tick(Other, 1), TZeroCrossing::Quiet);
        QCOMPARE(tick(Other, 0), TZeroCrossing::Ended);

        // Counting again toward Target; the year typed anew: 2, 20, 202, 2026.
        QCOMPARE(tick(Target, 9), TZeroCrossing::Quiet);
        for (const TDateTime typed : {Impossible, Impossible - 365 * 1900.0, Target - 365 * 1824.0})
            QCOMPARE(tick(typed, 0), TZeroCrossing::Quiet);
        QCOMPARE(tick(Target, 9), TZeroCrossing::Quiet);
        QCOMPARE(tick(Target, 0), TZeroCrossing::Ended);
    }
};

QTEST_GUILESS_MAIN(TestZeroCrossing)
#include "tst_ZeroCrossing.moc"
