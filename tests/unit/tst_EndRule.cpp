// When the end of a countdown is told: at the moment itself, the start counting as the
// look before the first, once per target whatever the clock does afterwards.
#include "EndRule.h"

#include <QTest>

namespace
{
// The 14.0 keeps the division in floating point; 14 / 24 in whole numbers would be 0, which is
// midnight.
constexpr TDateTime Target = 46371.0 + 14.0 / 24; // 15 December 2026 14:00:00
// One hour after Target, as OtherMoment is one hour after Moment; the two pairs have to stay in
// step.
constexpr TDateTime Other = 46371.0 + 15.0 / 24;
constexpr TDateTime Impossible = 0; // what the settings dialog reads for 31 April
constexpr qint64 Second = 1000;
// The instants of the targets: the rule is given them, so any will do.
constexpr qint64 Moment = 1'797'000'000'000;
constexpr qint64 OtherMoment = Moment + 3600 * Second;
// Midnight UTC of day 0 in the TDateTime count, so it lies long before the start of a run here.
constexpr qint64 ImpossibleMoment = -2'209'161'600'000; // 30 December 1899

// Stands in for the conversion from target to instant. Comparing doubles with == holds here
// because the rows pass the constants on unchanged; a target worked out by arithmetic could miss
// and fall through to ImpossibleMoment.
qint64 momentOf(TDateTime target)
{
    return target == Target ? Moment : target == Other ? OtherMoment : ImpossibleMoment;
}

// One look: the target read, and the clock relative to Target's moment.
struct Look {
    TDateTime target;
    // Milliseconds from Moment, also when the look reads Other: that target's end is at 3600 *
    // Second on this scale.
    qint64 clock;
};
} // namespace

// Qt Test keeps the cells of a data table as metatypes, so the types used as columns are declared
// here, at global scope as the macro requires.
Q_DECLARE_METATYPE(TEndRule::Verdict)
Q_DECLARE_METATYPE(QList<Look>)
Q_DECLARE_METATYPE(QList<TEndRule::Verdict>)

class TestEndRule : public QObject
{
    Q_OBJECT

    using V = TEndRule::Verdict;
    // Short names so that a row's verdicts can be read against its looks, one letter for each.
    static constexpr V Q = TEndRule::Quiet;
    static constexpr V E = TEndRule::Ended;
    static constexpr V L = TEndRule::EndedLate;

private slots:
    // The first look of a run, against its start, and a look a second after it.
    void startIsTheLookBefore_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("firstLook");
        QTest::addColumn<TEndRule::Verdict>("first");
        QTest::addColumn<TEndRule::Verdict>("second");
        // Times relative to the moment.
        QTest::newRow("first tick after the moment, 1.5 s lead") << -1500LL << 500LL << E << Q;
        // The narrowest crossing: a start 1 ms before the moment is early enough, and a look
        // exactly at the moment already counts as having reached it.
        QTest::newRow("first tick after the moment, 1 ms lead") << -1LL << 0LL << E << Q;
        // 3 s after the moment is still on time; the 60 s of the next row are late.
        QTest::newRow("start slowed past the moment by a held lock")
            << -1500LL << 3 * Second << E << Q;
        QTest::newRow("stopped before the first tick, let go long after")
            << -1000LL << 60 * Second << L << Q;
        // The first look, 498 ms early, stays quiet and the second, at +502 ms, tells the end.
        QTest::newRow("first look shows 0 before the moment") << -1500LL << -498LL << Q << E;
        // A start at exactly 0 counts as past: there is no look before the moment, hence no
        // crossing to tell.
        QTest::newRow("started at the moment itself") << 0LL << 1000LL << Q << Q;
        QTest::newRow("started after the moment") << 400LL << 1400LL << Q << Q;
        QTest::newRow("started long after the moment") << 3600 * Second << 3601 * Second << Q << Q;
        QTest::newRow("first tick well ahead") << -10 * Second << -9 * Second << Q << Q;
    }
    void startIsTheLookBefore()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, firstLook);
        QFETCH(TEndRule::Verdict, first);
        QFETCH(TEndRule::Verdict, second);
        // The rule gets the start alone and learns of the target at its first look, so it must
        // hold that look against the start to see a crossing.
        TEndRule rule(Moment + start);
        QCOMPARE(rule.look(Target, Moment, Moment + firstLook), first);
        QCOMPARE(rule.look(Target, Moment, Moment + firstLook + Second), second);
    }

    // Runs of looks from a start 10 s before Target's moment: what each look says.
    void toldOnce_data()
    {
        QTest::addColumn<QList<Look>>("looks");
        QTest::addColumn<QList<TEndRule::Verdict>>("verdicts");
        QTest::newRow("ticks, then the moment's own look")
            << QList<Look>{{Target, -1498}, {Target, -498}, {Target, 0}, {Target, 502}}
            << QList<V>{Q, Q, E, Q};
        QTest::newRow("a look 1 ms early, then on the moment")
            << QList<Look>{{Target, -498}, {Target, -1}, {Target, 3}} << QList<V>{Q, Q, E};
        // 4,999 ms is still told as Ended, which guards the upper edge of being on time.
        QTest::newRow("told at the last look before 5 s late")
            << QList<Look>{{Target, -2000}, {Target, 4999}} << QList<V>{Q, E};
        // The clock passes the moment a second time at +1 ms, and that look must stay quiet: going
        // back in time does not arm a target already told.
        QTest::newRow("clock stepped back 10 s after zero")
            << QList<Look>{{Target, -498},  {Target, 2},    {Target, 502}, {Target, -9498},
                           {Target, -1498}, {Target, -498}, {Target, 1},   {Target, 502}}
            << QList<V>{Q, E, Q, Q, Q, Q, Q, Q};
        QTest::newRow("clock stepped back and forth after zero") << QList<Look>{{Target, 1},
                                                                                {Target, -3000},
                                                                                {Target, 4000},
                                                                                {Target, -60000},
                                                                                {Target, 70000}}
                                                                 << QList<V>{E, Q, Q, Q, Q};
        // Stepping back before the end was told, here even to before the start of the run, neither
        // tells it nor loses it.
        QTest::newRow("clock stepped back before the moment")
            << QList<Look>{{Target, -2000}, {Target, -12000}, {Target, -500}, {Target, 0}}
            << QList<V>{Q, Q, Q, E};
        QTest::newRow("forward jump past the moment: late")
            << QList<Look>{{Target, -8000}, {Target, 3600 * Second}, {Target, 3601 * Second}}
            << QList<V>{Q, L, Q};
        QTest::newRow("forward jump just past the moment: on time")
            << QList<Look>{{Target, -8000}, {Target, 2000}} << QList<V>{Q, E};
        // At 1,000 ms Other is still 3,599 s ahead, so the change of target arms the rule, and it
        // is told at its own moment.
        QTest::newRow("a new target ahead arms it again")
            << QList<Look>{{Target, 0}, {Other, 1000}, {Other, 3600 * Second}} << QList<V>{E, Q, E};
        // Going back to -5,000 with the same target arms nothing. Turning to Other and then back
        // to Target at -3,000, with the moment 3 s ahead, counts as a new target, so it is told a
        // second time.
        QTest::newRow("back to a told target once the clock set it ahead again")
            << QList<Look>{{Target, 0},
                           {Target, -5000},
                           {Other, -4000},
                           {Target, -3000},
                           {Target, 0}}
            << QList<V>{E, Q, Q, Q, E};
        // Other is first read 100 s after its moment. The look at -5,000 was before that moment
        // too, but it was a look at Target and does not count as one at Other.
        QTest::newRow("an edit into the past says nothing")
            << QList<Look>{{Target, -5000}, {Other, 3700 * Second}, {Other, 3701 * Second}}
            << QList<V>{Q, Q, Q};
        QTest::newRow("an edit to a moment just passing says nothing")
            << QList<Look>{{Other, -5000}, {Target, 300}, {Target, 1300}} << QList<V>{Q, Q, Q};
        // The detour drops Target, but it is read again at -1,000, still ahead, and so is told at
        // 0.
        QTest::newRow("an impossible date on the way, then the target again")
            << QList<Look>{{Target, -3000}, {Impossible, -2000}, {Target, -1000}, {Target, 0}}
            << QList<V>{Q, Q, Q, E};
        QTest::newRow("an impossible date stays quiet")
            << QList<Look>{{Impossible, -3000}, {Impossible, 0}, {Impossible, 3000}}
            << QList<V>{Q, Q, Q};
    }
    void toldOnce()
    {
        QFETCH(QList<Look>, looks);
        QFETCH(QList<TEndRule::Verdict>, verdicts);
        // A row with a look or a verdict too many is caught here as a mistake in the table, before
        // the rule is tried.
        QCOMPARE(looks.size(), verdicts.size());
        // A new rule for each row, so what was told in one cannot silence another; within a row
        // all looks go to the same rule, in order, since each verdict depends on those before.
        TEndRule rule(Moment - 10 * Second);
        QList<TEndRule::Verdict> said;
        for (const Look &l : looks)
            said << rule.look(l.target, momentOf(l.target), Moment + l.clock);
        QCOMPARE(said, verdicts);
    }

    // The moment still to tell, for the timer that meets it.
    void pendingMoment()
    {
        TEndRule rule(Moment - 10 * Second);
        // No target has been read yet, so there is nothing to set a timer for.
        QCOMPARE(rule.pendingMoment(), std::nullopt);
        rule.look(Target, Moment, Moment - 2000);
        QCOMPARE(rule.pendingMoment(), std::optional<qint64>(Moment));
        // Other replaces Target while both are still ahead, and the pending moment must follow, or
        // a timer would be set for the old target.
        rule.look(Other, OtherMoment, Moment - 1000);
        QCOMPARE(rule.pendingMoment(), std::optional<qint64>(OtherMoment));
        // This look tells the end, which leaves nothing pending.
        rule.look(Other, OtherMoment, OtherMoment);
        QCOMPARE(rule.pendingMoment(), std::nullopt);
        // Started 1 ms after the moment: the target was past from the outset, so it never becomes
        // pending.
        TEndRule past(Moment + 1);
        past.look(Target, Moment, Moment + 1000);
        QCOMPARE(past.pendingMoment(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestEndRule)
#include "tst_EndRule.moc"
