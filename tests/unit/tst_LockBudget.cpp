#include "FileRewrite.h"
#include "LockBudget.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(LockWait)

namespace
{
// A descriptor of its own on the folder: flock() locks belong to open descriptions, so
// two of them in one process contend as two processes would.
int openFolder(const QString &dir)
{
    return ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
} // namespace

class tst_LockBudget : public QObject
{
    Q_OBJECT

private slots:
    void lockWithin_data();
    void lockWithin();
    void missedLock_data();
    void missedLock();
};

enum Holder { Nobody, Shared, Exclusive, LetGo };
enum Stop { NoStop, SignalByte, HungUp, CutBefore };
Q_DECLARE_METATYPE(Holder)
Q_DECLARE_METATYPE(Stop)

void tst_LockBudget::lockWithin_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("deadline"); // ms; -1 for none
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<LockWait>("result");

    QTest::newRow("free") << Nobody << LOCK_EX << -1 << NoStop << LockWait::Acquired;
    QTest::newRow("shared beside a reader")
        << Shared << LOCK_SH << -1 << NoStop << LockWait::Acquired;
    QTest::newRow("let go during the wait")
        << LetGo << LOCK_EX << -1 << NoStop << LockWait::Acquired;
    QTest::newRow("free, a stop ready: a stop only ends a wait")
        << Nobody << LOCK_EX << -1 << SignalByte << LockWait::Acquired;
    QTest::newRow("free, the budget cut before")
        << Nobody << LOCK_SH << -1 << CutBefore << LockWait::Acquired;
    QTest::newRow("held by a writer")
        << Exclusive << LOCK_SH << 100 << NoStop << LockWait::TimedOut;
    QTest::newRow("held by a reader, for a writer")
        << Shared << LOCK_EX << 100 << NoStop << LockWait::TimedOut;
    QTest::newRow("deadline passed: one try")
        << Exclusive << LOCK_EX << 0 << NoStop << LockWait::TimedOut;
    QTest::newRow("held, a signal's byte in its pipe")
        << Exclusive << LOCK_EX << -1 << SignalByte << LockWait::Interrupted;
    QTest::newRow("held, the display hung up")
        << Exclusive << LOCK_EX << -1 << HungUp << LockWait::Interrupted;
    QTest::newRow("held, the budget cut before")
        << Exclusive << LOCK_SH << -1 << CutBefore << LockWait::Interrupted;
}

void tst_LockBudget::lockWithin()
{
    QFETCH(Holder, holder);
    QFETCH(int, operation);
    QFETCH(int, deadline);
    QFETCH(Stop, stop);
    QFETCH(LockWait, result);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int held = openFolder(dir.path());
    QVERIFY(held >= 0);
    if (holder != Nobody)
        QCOMPARE(::flock(held, holder == Shared ? LOCK_SH : LOCK_EX), 0);
    std::thread letGo;
    if (holder == LetGo)
        letGo = std::thread([held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::flock(held, LOCK_UN);
        });

    int fds[2] = {-1, -1};
    QList<LockStop> stops;
    if (stop == SignalByte) {
        QCOMPARE(::pipe(fds), 0);
        QCOMPARE(::write(fds[1], "x", 1), ssize_t(1));
        stops.append({fds[0], POLLIN});
    } else if (stop == HungUp) {
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ::close(fds[1]);
        fds[1] = -1;
        stops.append({fds[0], POLLRDHUP});
    }
    LockBudget budget(
        deadline < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(deadline), stops);
    if (stop == CutBefore)
        budget.setCut();

    const int fd = openFolder(dir.path());
    QVERIFY(fd >= 0);
    const LockWait got = ::lockWithin(fd, operation, &budget);
    if (letGo.joinable())
        letGo.join();
    QCOMPARE(got, result);
    // Acquired means held: a writer from outside cannot have it now.
    if (result == LockWait::Acquired && operation == LOCK_EX) {
        const int other = openFolder(dir.path());
        QCOMPARE(::flock(other, LOCK_SH | LOCK_NB), -1);
        ::close(other);
    }
    QCOMPARE(budget.cut(), stop == CutBefore || result == LockWait::Interrupted);
    for (const int d : {fd, held, fds[0], fds[1]})
        if (d >= 0)
            ::close(d);
}

void tst_LockBudget::missedLock_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("a reader reads without it") << false;
    QTest::newRow("a writer replaces the file without it") << true;
}

void tst_LockBudget::missedLock()
{
    QFETCH(bool, write);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("TAMZO.CFG"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old\n");
    file.close();
    const int held = openFolder(dir.path());
    QCOMPARE(::flock(held, LOCK_EX), 0);

    LockBudget budget{QDeadlineTimer(50)};
    const LockBudgetScope scope(budget);
    QByteArray data;
    if (write)
        QVERIFY(rewriteFile(path, [](QByteArray &text) {
            text = "new\n";
            return true;
        }));
    QCOMPARE(readWholeFile(path, data), FileRead::Ok);
    QCOMPARE(data, write ? QByteArray("new\n") : QByteArray("old\n"));
    QVERIFY(!budget.cut());
    ::close(held);
}

QTEST_GUILESS_MAIN(tst_LockBudget)
#include "tst_LockBudget.moc"
