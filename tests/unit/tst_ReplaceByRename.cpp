// What a replacement leaves after a power loss: the new content is flushed before its
// name takes the file's place, and the folder after the rename, so the disk holds the old
// file or the new one, never a name for content that was not yet written. A kill cannot
// show this (the page cache outlives the process), so the test watches the calls: this
// executable's own fsync() and rename() stand in front of the C library's, note which
// file each one is about, and pass the call on.

#include "ReplaceByRename.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

private slots:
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
        const Replaced replaced =
            replaceFile(QFile::encodeName(dir.path()), target, "[Tamzo]\nDay=2\n",
                        existing ? &old : nullptr);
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
};

QTEST_GUILESS_MAIN(tst_ReplaceByRename)
#include "tst_ReplaceByRename.moc"
