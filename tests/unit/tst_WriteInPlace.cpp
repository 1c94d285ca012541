// The in-place write (WriteInPlace.h), as the program comes to it: a file the user may
// write in a folder the user may not. Only the bytes that differ are written, only when
// they lie in one page, and a write that could stop half-way is refused before a byte
// changes; the file stays the same file.

#include "IniFile.h"

#include "CaseFolder.h"
#include "FileBytes.h"
#include "FolderClosed.h"
#include "FolderTree.h"
#include "IniEntries.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Runs a batch in a child process that may write the file but not its folder: as the
// user nobody when we are root (root may write any folder), else with the folder made
// read-only. The child's file-size limit is `limit` bytes when not 0.
bool writeInPlace(const QString &folder, const QString &file, const QList<IniEntry> &batch,
                  rlim_t limit)
{
    const QByteArray dir = QFile::encodeName(folder);
    closeFolder(dir, QFile::encodeName(file));
    const pid_t child = ::fork();
    if (child == 0) {
        becomeFolderless(dir);
        if (limit) {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = {limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ::_exit(iniWriteStrings(file, batch) ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    reopenFolder(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        qFatal("the in-place writer could not run: status %d", status);
    return WEXITSTATUS(status) == 0;
}

} // namespace

class tst_WriteInPlace : public QObject
{
    Q_OBJECT

private:
    CaseFolder m_dir;
    QString path(const QString &name = QStringLiteral("TAMZO.CFG")) const
    {
        return m_dir.path(name);
    }

private slots:
    void init() { QVERIFY(m_dir.make()); }
    void cleanup() { m_dir.remove(); }

    void inPlaceRewrite_data();
    void inPlaceRewrite();
};

void tst_WriteInPlace::inPlaceRewrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<int>("sizeLimit"); // bytes, 0 for none
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");

    const QByteArray stored("[Tamzo]\nMonth=13\nHour=-5\n[Other]\nKey=kept\n");
    QTest::newRow("shorter content, length cut")
        << stored << QStringList{"Tamzo|Month|12", "Tamzo|Hour|0"} << 0 << true
        << QByteArray("[Tamzo]\nMonth=12\nHour=0\n[Other]\nKey=kept\n");
    QTest::newRow("longer content")
        << stored << QStringList{"Tamzo|Month|1", "Tamzo|Hour|23", "Tamzo|Left|-1000"} << 0 << true
        << QByteArray("[Tamzo]\nMonth=1\nHour=23\nLeft=-1000\n[Other]\nKey=kept\n");
    QTest::newRow("same length") << stored << QStringList{"Tamzo|Month|10"} << 0 << true
                                 << QByteArray("[Tamzo]\nMonth=10\nHour=-5\n[Other]\nKey=kept\n");
    QTest::newRow("longer content fits the file-size limit")
        << stored << QStringList{"Tamzo|Month|1000"} << int(stored.size()) + 2 << true
        << QByteArray("[Tamzo]\nMonth=1000\nHour=-5\n[Other]\nKey=kept\n");
    QTest::newRow("longer content beyond the file-size limit is refused")
        << stored << QStringList{"Tamzo|Month|10000"} << int(stored.size()) + 2 << false << stored;
    QTest::newRow("old length beyond the file-size limit is refused")
        << stored << QStringList{"Tamzo|Month|1"} << int(stored.size()) - 4 << false << stored;

    // Over a page: a kill may stop a write between pages, so only a change that lies in
    // one page is made. [Tamzo] starts 20 bytes before the first page ends.
    QByteArray big = "; " + QByteArray(4096 - 20 - 3, 'x') + '\n';
    big += "[Tamzo]\nMonth=13\nHour=-5\n[Other]\nKey=kept\n";
    QByteArray same = big;
    same.replace("Hour=-5", "Hour=-7");
    QTest::newRow("over a page, a change within the second page")
        << big << QStringList{"Tamzo|Hour|-7"} << 0 << true << same;
    QByteArray longerAtEnd = big;
    longerAtEnd.replace("Key=kept", "Key=kept and more");
    QTest::newRow("over a page, the tail growing within its page")
        << big << QStringList{"Other|Key|kept and more"} << 0 << true << longerAtEnd;
    QTest::newRow("over a page, same length across the boundary is refused")
        << big << QStringList{"Tamzo|Month|10", "Tamzo|Hour|-7"} << 0 << false << big;
    QTest::newRow("over a page, a shift across the boundary is refused")
        << big << QStringList{"Tamzo|Month|1"} << 0 << false << big;
    // Pages of other sections after it: a change of the same length in the middle of
    // the file writes those bytes alone.
    QByteArray longTail = big;
    for (int i = 0; i < 200; ++i)
        longTail += "[Later" + QByteArray::number(i) + "]\nKey=" + QByteArray(30, 'z') + '\n';
    QByteArray sameInTheMiddle = longTail;
    sameInTheMiddle.replace("Hour=-5", "Hour=-7");
    QTest::newRow("pages long, the same length in the middle")
        << longTail << QStringList{"Tamzo|Hour|-7"} << 0 << true << sameInTheMiddle;
    QTest::newRow("pages long, a shift in the middle is refused")
        << longTail << QStringList{"Tamzo|Hour|100"} << 0 << false << longTail;
}

// A file the user may write in a folder the user may not is rewritten in place, whole,
// or not at all.
void tst_WriteInPlace::inPlaceRewrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, batch);
    QFETCH(int, sizeLimit);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);

    writeBytes(path(), before);
    struct stat old;
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &old), 0);
    QCOMPARE(writeInPlace(m_dir.root(), path(), entries(batch), rlim_t(sizeLimit)), ok);
    QCOMPARE(readBytes(path()), after);
    struct stat now;
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &now), 0);
    QCOMPARE(now.st_ino, old.st_ino); // the same file, not a replacement
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
}

QTEST_GUILESS_MAIN(tst_WriteInPlace)
#include "tst_WriteInPlace.moc"
