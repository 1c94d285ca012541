// The lock writers take turns under, where the folder cannot be locked: a folder the user
// may write but not read cannot be opened to lock it, so the file itself is locked, and
// a replacement would hand the next writer a new file with no lock on it. Such a file is
// rewritten in place, and keeps its inode.

#include "FileRewrite.h"
#include "FolderClosed.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class tst_FileRewrite : public QObject
{
    Q_OBJECT

private slots:
    void inPlaceWhereTheFolderCannotBeLocked_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("sameInode");
        QTest::newRow("folder readable: replaced") << 0700 << false;
        QTest::newRow("folder not readable: in place") << 0300 << true;
    }
    void inPlaceWhereTheFolderCannotBeLocked()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, sameInode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("TAMZO.CFG"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[Tamzo]\nDay=1\n") > 0);
        file.close();
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

        // Root opens any folder: the write runs as nobody then, in a folder of its own.
        const QByteArray folder = QFile::encodeName(dir.path());
        const bool root = ::geteuid() == 0;
        const struct passwd *nobody = ::getpwnam("nobody");
        if (root && !nobody)
            QSKIP("no user nobody to write as");
        if (root) {
            QCOMPARE(::chown(folder.constData(), nobody->pw_uid, nobody->pw_gid), 0);
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid),
                     0);
        }
        QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (root && !becomeNobody())
                ::_exit(3);
            ::_exit(rewriteFile(path,
                                [](QByteArray &text) {
                                    text.replace("Day=1", "Day=7");
                                    return true;
                                })
                        ? 0
                        : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        ::chmod(folder.constData(), 0700);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the write succeeds");

        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[Tamzo]\nDay=7\n"));
        QCOMPARE(after.st_ino == before.st_ino, sameInode);
    }
};

QTEST_GUILESS_MAIN(tst_FileRewrite)
#include "tst_FileRewrite.moc"
