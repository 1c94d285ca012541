// What a signal's watchdog writes when the event loop cannot end the run: the values the
// windows keep up to date, each batch by exactly one writer, nothing before the settings
// are read, and the same bytes the normal exit would write.
#include "EndingWatchdog.h"
#include "F_Tamzo.h"
#include "FormsFixture.h"
#include "ui_F_Asetukset.h"

#include <QCheckBox>
#include <QFile>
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

// The keys of the batches a claim holds, each batch's keys joined by ",", the batches by
// " ": "Year,OnTop Left,Top".
QString keysOf(const ExitRace::Claim &claim)
{
    QStringList batches;
    for (const QList<IniEntry> &batch : claim.batches) {
        QStringList keys;
        for (const IniEntry &entry : batch)
            keys << entry.key;
        batches << keys.join(QLatin1Char(','));
    }
    return batches.join(QLatin1Char(' '));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

const QList<IniEntry> DialogKeys = entries(QStringLiteral("Year OnTop"));
const QList<IniEntry> StripKeys = entries(QStringLiteral("Left Top"));
} // namespace

class TestEndingWatchdog : public QObject
{
    Q_OBJECT

private slots:
    // A race with both batches kept, played by `steps` before the watchdog claims:
    // "arm", "begin D"/"end D" (the exit's write of the dialog's batch, S the strip's),
    // "change D" (new values for the batch).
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
                race.endWrite(batch);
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
        race.endWrite(RunBatch::Dialog);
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

    // The windows keep what their exit would write, as it changes, and the watchdog's
    // write of it is byte for byte the exit's.
    void theWindowsKeepWhatTheExitWrites()
    {
        FormsFixture fixture(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
        createForms();
        const auto keptText = [](RunBatch batch) {
            QStringList lines;
            for (const IniEntry &entry : exitRace().kept(batch))
                lines << entry.key + QLatin1Char('=') + entry.value;
            return lines.join(QLatin1Char(' '));
        };
        QCOMPARE(keptText(RunBatch::Dialog),
                 QStringLiteral("Year=2026 Month=12 Day=15 Hour=12 Min=0 Sec=0 OnTop=0"));
        QCOMPARE(keptText(RunBatch::Strip), QStringLiteral("Left=170 Top=254"));

        // Typed and not yet confirmed, out of range, switched, moved: each kept at once.
        typeTarget({QStringLiteral("31"), QStringLiteral("1"), QStringLiteral("2031"),
                    QStringLiteral("99"), QStringLiteral("4"), QStringLiteral("5")});
        QCOMPARE(keptText(RunBatch::Dialog),
                 QStringLiteral("Year=2031 Month=1 Day=31 Hour=99 Min=4 Sec=5 OnTop=0"));
        Form_Asetukset->ui->CheckBox_Paalla->setChecked(true);
        QCOMPARE(keptText(RunBatch::Dialog),
                 QStringLiteral("Year=2031 Month=1 Day=31 Hour=99 Min=4 Sec=5 OnTop=1"));
        // Shown, placed by its first tick, then moved (as by the window manager).
        Form_Tamzo->show();
        Form_Tamzo->Timer1Timer();
        Form_Tamzo->move(300, 40);
        QTRY_COMPARE(keptText(RunBatch::Strip), QStringLiteral("Left=300 Top=40"));

        // The watchdog's write, from the kept values, into a file of its own.
        const QString byWatchdog = fixture.folder() + QStringLiteral("/watchdog.cfg");
        ExitRace race;
        race.keep(RunBatch::Dialog, exitRace().kept(RunBatch::Dialog));
        race.keep(RunBatch::Strip, exitRace().kept(RunBatch::Strip));
        race.arm(SettingsPlace(byWatchdog));
        writeClaim(race.claim(QDeadlineTimer(0)), QDeadlineTimer(1000));
        // The exit's own write.
        destroyForms();
        QCOMPARE(fileBytes(byWatchdog), fileBytes(fixture.settingsPath()));
        QVERIFY(fileBytes(byWatchdog).contains("Hour=99\n"));
    }
};

QTEST_MAIN(TestEndingWatchdog)
#include "tst_EndingWatchdog.moc"
