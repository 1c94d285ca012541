// The notice at the end of a countdown: sent at the moment itself by a timer of its own,
// the run's start counting as the look before the first, once per target. The clock is
// injected; the sends are kept instead of going to the desktop.
#include "DateTime.h"
#include "EndNotice.h"
#include "StandInServices.h"

#include <QTest>

namespace
{
const QDateTime MomentTime(QDate(2026, 12, 15), QTime(12, 0));
const TDateTime Target = toDateTime(MomentTime);
const qint64 Moment = MomentTime.toMSecsSinceEpoch();
constexpr qint64 Second = 1000;
} // namespace

class TestEndNotice : public QObject
{
    Q_OBJECT

    StandInServices standIns;
    qint64 clock = 0; // ms since the epoch, the clock the notice reads
    QList<EndMessage> sent;
    QList<qint64> sentAt;

    // A notice for Target from a run begun at `start` (relative to the moment).
    std::unique_ptr<TEndNotice> notice(qint64 start)
    {
        return std::make_unique<TEndNotice>(
            Moment + start, [] { return std::optional<TDateTime>(Target); },
            [this](const EndMessage &words) {
                sent << words;
                sentAt << nowMSecsSinceEpoch();
            });
    }
    void setClock(qint64 sinceMoment) { clock = Moment + sinceMoment; }
    // A tick of the strip, at `sinceMoment`.
    static void tick(TEndNotice &n, qint64 sinceMoment)
    {
        n.look(Target, Moment, Moment + sinceMoment);
    }

private slots:
    void init()
    {
        sent.clear();
        sentAt.clear();
        standIns.setClock([this] { return QDateTime::fromMSecsSinceEpoch(clock); });
    }
    void cleanup() { standIns.setClock({}); }

    // The ticks land half a second before the moment; the timer set at the tick before
    // fires at it, and only then is the end told.
    void timerMeetsTheMoment()
    {
        auto n = notice(-10 * Second);
        const QTimer &timer = n->momentTimer();
        QVERIFY(timer.isSingleShot());
        QCOMPARE(timer.timerType(), Qt::PreciseTimer);
        tick(*n, -2498);
        QVERIFY(!timer.isActive()); // too far: the ticks see to it
        tick(*n, -1498);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 1498);
        tick(*n, -498); // the count shows 0 from here: nothing yet
        QCOMPARE(timer.interval(), 498);
        QVERIFY(sent.isEmpty());
        // The timer fires 1 ms early by the wall clock: it looks again at the moment.
        setClock(-1);
        n->lookNow();
        QVERIFY(sent.isEmpty());
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 1);
        setClock(2);
        n->lookNow();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].body.endsWith(QLatin1String(" has come.")));
        QVERIFY(!timer.isActive());
        tick(*n, 502);
        QCOMPARE(sent.size(), 1);
    }

    // The same on the real event loop: the clock runs with the real one, the moment 300 ms
    // ahead; the notice goes out by itself, not before the moment.
    void timerFiresOnTheLoop()
    {
        const qint64 offset = Moment - 300 - QDateTime::currentMSecsSinceEpoch();
        standIns.setClock([offset] {
            return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + offset);
        });
        auto n = notice(-10 * Second);
        tick(*n, nowMSecsSinceEpoch() - Moment);
        QVERIFY(n->momentTimer().isActive());
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 10000);
        QVERIFY2(sentAt[0] >= Moment, qPrintable(QString::number(sentAt[0] - Moment)));
        qInfo("sent %lld ms after the moment", sentAt[0] - Moment);
    }

    // The start counts as the look before the first.
    void startIsTheLookBefore_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("firstLook");
        QTest::addColumn<QString>("told"); // the body's ending, none for no notice
        QTest::newRow("1.5 s lead, first look after the moment")
            << -1500LL << 500LL << " has come.";
        QTest::newRow("1 s lead, the start's own look before the moment, timer at it")
            << -1000LL << -900LL << "";
        QTest::newRow("stopped across the moment before the first tick")
            << -1000LL << 30 * Second << " came 30 seconds before this message.";
        QTest::newRow("target past at start") << 100LL << 200LL << "";
        QTest::newRow("target long past at start") << 3600 * Second << 3601 * Second << "";
    }
    void startIsTheLookBefore()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, firstLook);
        QFETCH(QString, told);
        auto n = notice(start);
        setClock(firstLook);
        n->lookNow();
        QCOMPARE(sent.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QVERIFY2(sent[0].body.endsWith(told), qPrintable(sent[0].body));
        // Armed for the moment exactly when the moment is still to come and near.
        QCOMPARE(n->momentTimer().isActive(), start < 0 && firstLook < 0);
        // Ticks after it, the clock stepped back 10 s between them: a moment still to come
        // is told at the first that finds it passed, and nothing is told twice.
        for (const qint64 t : {firstLook + 1000, firstLook - 10 * Second, firstLook + 2000})
            tick(*n, t);
        QCOMPARE(sent.size(), told.isEmpty() && start >= 0 ? 0 : 1);
    }

    // Told once: the clock stepped back 10 s after zero gives no second notice, and
    // leaves no timer set for the moment it passes again.
    void clockSteppedBack()
    {
        auto n = notice(-10 * Second);
        tick(*n, -498);
        setClock(1);
        n->lookNow();
        QCOMPARE(sent.size(), 1);
        for (qint64 t = -9498; t <= 3000; t += 1000) {
            tick(*n, t);
            QVERIFY(!n->momentTimer().isActive());
        }
        QCOMPARE(sent.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEndNotice)
#include "tst_EndNotice.moc"
