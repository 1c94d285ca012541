// Who writes the run's values at the end (ExitRace.h): each batch by exactly one of the
// exit and the watchdog, nothing before the settings are read, a batch in progress
// waited for until a deadline, and a batch whose values changed or whose write failed due
// again.
#include "ExitRace.h"

#include "ClaimKeys.h"

#include <QTest>
#include <future>

namespace
{
QList<IniEntry> entries(const QString &keys)
{
    QList<IniEntry> list;
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.append({QStringLiteral("Tamzo"), key, QStringLiteral("1")});
    return list;
}

const QList<IniEntry> DialogKeys = entries(QStringLiteral("Year OnTop"));
const QList<IniEntry> StripKeys = entries(QStringLiteral("Left Top"));
} // namespace

class tst_ExitRace : public QObject
{
    Q_OBJECT

private slots:
    // A race with both batches kept, played by `steps` before the watchdog claims:
    // "arm", "begin D"/"end D" (the exit's write of the dialog's batch, S the strip's),
    // "fail D" (that write over, failed), "change D" (new values for the batch).
    void claim_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("claimed");
        QTest::newRow("settings not read: nothing") << ""
                                                    << "";
        QTest::newRow("settings not read, exit begun: nothing") << "begin D;end D"
                                                                << "";
        QTest::newRow("read, no exit: both, dialog first") << "arm"
                                                           << "Year,OnTop Left,Top";
        QTest::newRow("exit wrote the dialog: the strip") << "arm;begin D;end D"
                                                          << "Left,Top";
        QTest::newRow("exit wrote both: nothing") << "arm;begin D;end D;begin S;end S"
                                                  << "";
        QTest::newRow("changed since the exit wrote it: again")
            << "arm;begin D;end D;begin S;end S;change S"
            << "Other";
        QTest::newRow("the same values again: not again") << "arm;begin S;end S;same S"
                                                          << "Year,OnTop";
        QTest::newRow("a write that failed: due again") << "arm;begin D;fail D"
                                                        << "Year,OnTop Left,Top";
        QTest::newRow("written, then a write that failed: due again")
            << "arm;begin D;end D;begin S;end S;begin S;fail S"
            << "Left,Top";
    }
    void claim()
    {
        QFETCH(QString, steps);
        QFETCH(QString, claimed);
        ExitRace race;
        race.keep(RunBatch::Dialog, DialogKeys);
        race.keep(RunBatch::Strip, StripKeys);
        for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const RunBatch batch =
                step.endsWith(QLatin1Char('D')) ? RunBatch::Dialog : RunBatch::Strip;
            if (step == QLatin1String("arm"))
                race.arm(SettingsPlace(QStringLiteral("/nowhere/TAMZO.CFG")));
            else if (step.startsWith(QLatin1String("begin")))
                QVERIFY(race.beginWrite(batch));
            else if (step.startsWith(QLatin1String("end")))
                race.endWrite(batch, true);
            else if (step.startsWith(QLatin1String("fail")))
                race.endWrite(batch, false);
            else if (step.startsWith(QLatin1String("change")))
                race.keep(batch, entries(QStringLiteral("Other")));
            else if (step.startsWith(QLatin1String("same")))
                race.keep(batch, batch == RunBatch::Dialog ? DialogKeys : StripKeys);
        }
        const ExitRace::Claim claim = race.claim(QDeadlineTimer(0));
        QCOMPARE(keysOf(claim), claimed);
        // Claimed once: a second claim finds nothing left.
        QCOMPARE(keysOf(race.claim(QDeadlineTimer(0))), QString());
    }

    void aClaimShutsTheExitOut()
    {
        ExitRace race;
        race.keep(RunBatch::Dialog, DialogKeys);
        race.arm(SettingsPlace(QStringLiteral("/nowhere/TAMZO.CFG")));
        QVERIFY(!race.claimed());
        race.claim(QDeadlineTimer(0));
        QVERIFY(race.claimed());
        QVERIFY(!race.beginWrite(RunBatch::Dialog));
        QVERIFY(!race.beginWrite(RunBatch::Strip));
        QVERIFY(!race.finish());
    }

    void aFinishedExitLeavesTheWatchdogNothing()
    {
        ExitRace race;
        race.keep(RunBatch::Dialog, DialogKeys);
        race.arm(SettingsPlace(QStringLiteral("/nowhere/TAMZO.CFG")));
        QVERIFY(race.finish());
        QCOMPARE(keysOf(race.claim(QDeadlineTimer(0))), QString());
        QVERIFY(!race.claimed());
        QVERIFY(race.beginWrite(RunBatch::Dialog)); // the atexit save, say
    }

    // A batch the exit is writing is waited for, then left to the exit.
    void aWriteInProgressIsWaitedFor()
    {
        ExitRace race;
        race.keep(RunBatch::Dialog, DialogKeys);
        race.keep(RunBatch::Strip, StripKeys);
        race.arm(SettingsPlace(QStringLiteral("/nowhere/TAMZO.CFG")));
        QVERIFY(race.beginWrite(RunBatch::Dialog));
        auto claim =
            std::async(std::launch::async, [&race] { return race.claim(QDeadlineTimer(60'000)); });
        // Not over while the write goes on; claimed from the start of the wait.
        QTRY_VERIFY(race.claimed());
        QCOMPARE(claim.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
        race.endWrite(RunBatch::Dialog, true);
        QCOMPARE(keysOf(claim.get()), QStringLiteral("Left,Top"));
    }

    void aWriteStillInProgressAtTheDeadlineIsLeft()
    {
        ExitRace race;
        race.keep(RunBatch::Dialog, DialogKeys);
        race.keep(RunBatch::Strip, StripKeys);
        race.arm(SettingsPlace(QStringLiteral("/nowhere/TAMZO.CFG")));
        QVERIFY(race.beginWrite(RunBatch::Strip));
        QCOMPARE(keysOf(race.claim(QDeadlineTimer(20))), QStringLiteral("Year,OnTop"));
    }
};

QTEST_GUILESS_MAIN(tst_ExitRace)
#include "tst_ExitRace.moc"
