// The replacement by rename (ReplaceByRename.h): the new file takes the old one's mode
// and, where allowed, its owner, a new one what the umask gives; a write that fails or
// is killed leaves the old file and no temporary file, and temporary files that killed
// writers left go, but never one a running writer holds.
//
// What a replacement leaves after a power loss: the new content is flushed before its
// name takes the file's place, and the folder after the rename, so the disk holds the old
// file or the new one, never a name for content that was not yet written. A kill cannot
// show this (the page cache outlives the process), so the test watches the calls: this
// executable's own fsync() and rename() stand in front of the C library's, note which
// file each one is about, and pass the call on.

#include "IniFile.h"
#include "ReplaceByRename.h"

#include "CaseFolder.h"
#include "FileBytes.h"
#include "FileMode.h"
#include "FolderTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Call {
    enum Kind { Flush, Rename } kind;
    dev_t device;
    ino_t inode;
};
std::vector<Call> calls;
bool watching = false;

void note(Call::Kind kind, const struct stat &st)
{
    if (watching)
        calls.push_back({kind, st.st_dev, st.st_ino});
}

bool about(const Call &call, Call::Kind kind, const struct stat &st)
{
    return call.kind == kind && call.device == st.st_dev && call.inode == st.st_ino;
}
} // namespace

extern "C" int fsync(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) == 0)
        note(Call::Flush, st);
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char *from, const char *to)
{
    struct stat st;
    if (::lstat(from, &st) == 0)
        note(Call::Rename, st);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

class tst_ReplaceByRename : public QObject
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

    void flushedBeforeTheRenameAndTheFolderAfter_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("a new file") << false;
        QTest::newRow("a file replaced") << true;
    }
    void flushedBeforeTheRenameAndTheFolderAfter()
    {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("TAMZO.CFG")));
        struct stat old;
        if (existing) {
            QFile file(QFile::decodeName(target));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[Tamzo]\nDay=1\n") > 0);
            file.close();
            QCOMPARE(::stat(target.constData(), &old), 0);
        }

        calls.clear();
        watching = true;
        const Replaced replaced = replaceFile(QFile::encodeName(dir.path()), target,
                                              "[Tamzo]\nDay=2\n", existing ? &old : nullptr);
        watching = false;
        QVERIFY(replaced == Replaced::Done);

        QFile file(QFile::decodeName(target));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Tamzo]\nDay=2\n"));
        struct stat now, folder;
        QCOMPARE(::stat(target.constData(), &now), 0);
        QCOMPARE(::stat(QFile::encodeName(dir.path()).constData(), &folder), 0);

        const auto renamed = std::find_if(
            calls.begin(), calls.end(), [&](const Call &c) { return about(c, Call::Rename, now); });
        QVERIFY2(renamed != calls.end(), "the file that is there now came by rename()");
        QVERIFY2(std::any_of(calls.begin(), renamed,
                             [&](const Call &c) { return about(c, Call::Flush, now); }),
                 "its content was flushed before the rename");
        QVERIFY2(std::any_of(renamed + 1, calls.end(),
                             [&](const Call &c) { return about(c, Call::Flush, folder); }),
                 "the folder was flushed after the rename");
    }

    void failedWriteKeepsOldFile();
    void killedWriteKeepsOldFile();
    void noTemporaryFilesLeft();
    void staleTempFilesRemoved_data();
    void staleTempFilesRemoved();
    void permissionsKept_data();
    void permissionsKept();
    void newFileFollowsUmask_data();
    void newFileFollowsUmask();
    void ownerKept();
};

// A file-size limit makes the write of the new content fail half-way, as a full disk
// would; it works for root as well.
void tst_ReplaceByRename::failedWriteKeepsOldFile()
{
    const QByteArray before = "[Tamzo]\nDay=3\n; " + QByteArray(8000, 'c') + "\n";
    writeBytes(path(), before);

    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = iniWriteString(path(), "Tamzo", "Day", "5");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QCOMPARE(readBytes(path()), before);
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
}

// The writing process dies in the middle of the write.
void tst_ReplaceByRename::killedWriteKeepsOldFile()
{
    const QByteArray before = "[Tamzo]\nDay=3\n; " + QByteArray(8000, 'c') + "\n";
    writeBytes(path(), before);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        struct rlimit none = {0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        struct rlimit small = {1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        const bool written = iniWriteString(path(), "Tamzo", "Day", "5");
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGXFSZ);
    QCOMPARE(readBytes(path()), before);

    // Only an unnamed temporary file vanishes with the process that wrote it.
    const int probe =
        ::open(QFile::encodeName(m_dir.root()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        QSKIP("this file system has no unnamed temporary files");
    ::close(probe);
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
}

void tst_ReplaceByRename::noTemporaryFilesLeft()
{
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "1"));   // creates
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "2"));   // replaces
    QVERIFY(iniWriteString(path(), "Tamzo", "Month", "3")); // adds
    QVERIFY(iniWriteString(path(), "Tamzo", "Month", "3")); // changes nothing
    QVERIFY(iniWriteString(path(), "Other", "A", "4"));     // new section
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=2\nMonth=3\n[Other]\nA=4\n"));
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
}

void tst_ReplaceByRename::staleTempFilesRemoved_data()
{
    // Names made in the folder: "lock:" held locked as a running writer holds its own,
    // "dir:" a folder, "link:" a symbolic link to the settings file.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("left by a killed writer")
        << QStringList{".TAMZO.CFG.a1B2c3.tmp", ".TAMZO.CFG.zzzzzz.tmp"} << "5" << QStringList{};
    QTest::newRow("removed also when the content stays")
        << QStringList{".TAMZO.CFG.a1B2c3.tmp"} << "3" << QStringList{};
    QTest::newRow("a running writer's file stays")
        << QStringList{"lock:.TAMZO.CFG.a1B2c3.tmp", ".TAMZO.CFG.Q9q9Q9.tmp"} << "5"
        << QStringList{".TAMZO.CFG.a1B2c3.tmp"};
    const QStringList others = {".TAMZO.CFG.backup",      ".TAMZO.CFG.abc.tmp",
                                ".TAMZO.CFG.a1B2c3.tmp~", "TAMZO.CFG.a1B2c3.tmp",
                                ".OTHER.CFG.a1B2c3.tmp",  ".TAMZO.CFG.a-B2c3.tmp",
                                ".tamzo.cfg.a1B2c3.tmp",  ".TAMZO.CFG.a1B2c3d.tmp"};
    QTest::newRow("other names stay") << others << "5" << others;
    QTest::newRow("a folder or a link of the name stays")
        << QStringList{"dir:.TAMZO.CFG.dir123.tmp", "link:.TAMZO.CFG.lnk123.tmp"} << "5"
        << QStringList{".TAMZO.CFG.dir123.tmp", ".TAMZO.CFG.lnk123.tmp"};
}

void tst_ReplaceByRename::staleTempFilesRemoved()
{
    QFETCH(QStringList, made);
    QFETCH(QString, value);
    QFETCH(QStringList, kept);

    writeBytes(path(), "[Tamzo]\nDay=3\n");
    QList<int> locks;
    for (QString name : made) {
        const QString kind = name.contains(':') ? name.section(':', 0, 0) + ':' : QString();
        name.remove(0, kind.size());
        if (kind == "dir:") {
            QVERIFY(QDir(m_dir.root()).mkdir(name));
        } else if (kind == "link:") {
            QCOMPARE(::symlink("TAMZO.CFG", QFile::encodeName(path(name)).constData()), 0);
        } else {
            writeBytes(path(name), "[Tamzo]\nDay=");
            if (kind == "lock:") {
                const int fd = ::open(QFile::encodeName(path(name)).constData(), O_RDONLY);
                QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
                locks << fd;
            }
        }
    }

    QVERIFY(iniWriteString(path(), "Tamzo", "Day", value));
    for (const int fd : locks)
        ::close(fd);
    QCOMPARE(readBytes(path()), "[Tamzo]\nDay=" + value.toUtf8() + "\n");
    QStringList expected = kept;
    expected << "TAMZO.CFG";
    expected.sort();
    QCOMPARE(tree(m_dir.root()), expected);
}

void tst_ReplaceByRename::permissionsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0644") << 0644;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0606") << 0606;
    QTest::newRow("0755 execute bits") << 0755;
    QTest::newRow("0666 beyond the umask") << 0666;
}

void tst_ReplaceByRename::permissionsKept()
{
    QFETCH(int, mode);

    writeBytes(path(), "[Tamzo]\nDay=3\n");
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), mode_t(mode)), 0);
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "5"));
    QVERIFY(iniWriteString(path(), "Tamzo", "Month", "6"));
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=5\nMonth=6\n"));
    QCOMPARE(modeOf(path()), mode_t(mode));
}

void tst_ReplaceByRename::newFileFollowsUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("027") << 027 << 0640;
    QTest::newRow("000") << 000 << 0666;
}

void tst_ReplaceByRename::newFileFollowsUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);

    const mode_t saved = ::umask(mode_t(mask));
    const bool written = iniWriteString(path(), "Tamzo", "Day", "5");
    ::umask(saved);
    QVERIFY(written);
    QCOMPARE(modeOf(path()), mode_t(mode));
}

void tst_ReplaceByRename::ownerKept()
{
    if (::geteuid() != 0)
        QSKIP("only root can hand a file to another user");
    writeBytes(path(), "[Tamzo]\nDay=3\n");
    const QByteArray name = QFile::encodeName(path());
    QCOMPARE(::chown(name.constData(), 4321, 8765), 0);
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "5"));
    struct stat info;
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(info.st_uid, uid_t(4321));
    QCOMPARE(info.st_gid, gid_t(8765));
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=5\n"));
}

QTEST_GUILESS_MAIN(tst_ReplaceByRename)
#include "tst_ReplaceByRename.moc"
