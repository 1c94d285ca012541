// What a signal's watchdog writes when the event loop cannot end the run: the values the
// windows keep up to date, and the same bytes the normal exit would write. Who of the
// two writes which batch is ExitRace's, tested beside it.
#include "EndingWatchdog.h"
#include "F_Tamzo.h"
#include "FileBytes.h"
#include "FormsFixture.h"
#include "ui_F_Asetukset.h"

#include <QCheckBox>
#include <QTest>

class TestEndingWatchdog : public QObject
{
    Q_OBJECT

private slots:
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
        QCOMPARE(readBytes(byWatchdog), readBytes(fixture.settingsPath()));
        QVERIFY(readBytes(byWatchdog).contains("Hour=99\n"));
    }
};

QTEST_MAIN(TestEndingWatchdog)
#include "tst_EndingWatchdog.moc"
