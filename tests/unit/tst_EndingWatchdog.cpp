// What a signal's watchdog writes when the event loop cannot end the run: the values the
// windows keep up to date, and the same bytes the normal exit would write. Who of the
// two writes which batch is ExitRace's, tested beside it.
#include "EndingWatchdog.h"
#include "Endings.h"
#include "F_Tamzo.h"
#include "ui_F_Asetukset.h"

#include "ClaimKeys.h"
#include "FileBytes.h"
#include "FormsFixture.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Everything a pipe holds now, without waiting for more.
QByteArray drain(int fd)
{
    QByteArray bytes;
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::fcntl(fd, F_SETFL, flags);
    return bytes;
}

// Whether a child process ends within `ms`, reaped then with its status.
bool endsWithin(pid_t child, int &status, int ms)
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        const pid_t reaped = ::waitpid(child, &status, WNOHANG);
        if (reaped != 0)
            return reaped == child;
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// What a signal's watchdog would claim now, asked in a child process: a claim shuts the
// exit out for good, and the windows of this process must still write at their end.
QString claimedInAChild(const QString &settingsPath)
{
    int out[2];
    if (::pipe(out) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        exitRace().arm(SettingsPlace(settingsPath));
        const QByteArray keys = keysOf(exitRace().claim(QDeadlineTimer(0))).toUtf8();
        ::_exit(::write(out[1], keys.constData(), size_t(keys.size())) == keys.size() ? 0 : 1);
    }
    ::close(out[1]);
    int status = -1;
    ::waitpid(child, &status, 0);
    const QByteArray keys = drain(out[0]);
    ::close(out[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<the child failed>");
    return QString::fromUtf8(keys);
}
} // namespace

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

    // A session save that fails (its lock wait runs out, or as here the file is
    // read-only) leaves its batches due, so that a later signal's watchdog writes them;
    // one that succeeds leaves nothing.
    void aFailedSessionSaveStaysDue_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("claimed");
        QTest::newRow("saved: nothing left") << true << QString();
        QTest::newRow("failed: both left, the dialog's first")
            << false << QStringLiteral("Year,Month,Day,Hour,Min,Sec,OnTop Left,Top");
    }
    void aFailedSessionSaveStaysDue()
    {
        QFETCH(bool, writable);
        QFETCH(QString, claimed);
        FormsFixture fixture(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
        writeBytes(fixture.settingsPath(), "[Tamzo]\n");
        createForms();
        const QByteArray file = QFile::encodeName(fixture.settingsPath());
        // Writable again before the windows' own writes at the fixture's end.
        const auto restore = qScopeGuard([&file] { ::chmod(file.constData(), 0644); });
        QCOMPARE(::chmod(file.constData(), writable ? 0644 : 0444), 0);

        LockBudget budget(QDeadlineTimer(0));
        saveSettingsSilently(budget);
        QCOMPARE(readBytes(fixture.settingsPath()).contains("OnTop="), writable);
        QCOMPARE(claimedInAChild(fixture.settingsPath()), claimed);
    }

    // The lines an ending writes on stderr never hold it up: to a pipe nobody reads, once
    // full, the line is dropped and the watchdog's write returns; with room, it arrives.
    void aFullStderrPipeHoldsNothingUp_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("room in the pipe: the line arrives") << false;
        QTest::newRow("a full pipe nobody reads: dropped") << true;
    }
    void aFullStderrPipeHoldsNothingUp()
    {
        QFETCH(bool, full);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("TAMZO.CFG"));
        writeBytes(path, "[Tamzo]\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        ExitRace::Claim claim;
        claim.place = SettingsPlace(path);
        claim.batches = {{{QStringLiteral("Tamzo"), QStringLiteral("Day"), QStringLiteral("5")}}};

        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        qsizetype filled = 0;
        if (full) {
            ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
            const QByteArray filler(4096, 'x');
            ssize_t n;
            while ((n = ::write(pipe[1], filler.constData(), size_t(filler.size()))) > 0)
                filled += n;
            QCOMPARE(errno, EAGAIN);
            ::fcntl(pipe[1], F_SETFL, 0); // blocking again, as a stderr pipe is
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(pipe[1], STDERR_FILENO);
            writeClaim(claim, QDeadlineTimer(1000));
            ::_exit(0);
        }
        ::close(pipe[1]);
        bool ended = false;
        const auto cleanUp = qScopeGuard([&] {
            if (!ended) { // the check below gave up on it
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
            ::close(pipe[0]);
        });
        // Nobody reads until the child has ended; a child blocked on the pipe never does.
        int status = -1;
        ended = endsWithin(child, status, 30000);
        QVERIFY2(ended, "the write on stderr still holds the child 30 s on");
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const QByteArray written = drain(pipe[0]);
        if (full)
            QCOMPARE(written.size(), filled);
        else
            QCOMPARE(written, "Unable to write to " + QFile::encodeName(path) + ".\n");
    }
};

QTEST_MAIN(TestEndingWatchdog)
#include "tst_EndingWatchdog.moc"
