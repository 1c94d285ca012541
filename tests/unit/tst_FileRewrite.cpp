// The file rewrite's promises (FileRewrite.h), whichever way it writes: only a regular
// file the user may write, of at most MaxFileSize bytes, is read or rewritten; a link
// stays a link and its target is written; writers of one file take turns; and where the
// folder cannot be locked, the file itself is, and rewritten in place.
//
// The lock writers take turns under, where the folder cannot be locked: a folder the user
// may write but not read cannot be opened to lock it, so the file itself is locked, and
// a replacement would hand the next writer a new file with no lock on it. Such a file is
// rewritten in place, and keeps its inode.

#include "Error.h"
#include "FileRewrite.h"
#include "IniFile.h"
#include "Numbers.h"

#include "CaseFolder.h"
#include "FileBytes.h"
#include "FileMode.h"
#include "FolderClosed.h"
#include "FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

bool isSymLink(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QString linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, n));
}

} // namespace

class tst_FileRewrite : public QObject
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

    void readOnlyFileRefused_data();
    void readOnlyFileRefused();
    void directoryAtPath();
    void symlinkTargetReplaced_data();
    void symlinkTargetReplaced();
    void symlinkLoopFails();
    void oversizedFileLeftAlone();
    void writersTakeTurns_data();
    void writersTakeTurns();
};

void tst_FileRewrite::readOnlyFileRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0444") << 0444;
    QTest::newRow("0400") << 0400;
    QTest::newRow("0555") << 0555;
    QTest::newRow("0466 group and others may write") << 0466;
}

void tst_FileRewrite::readOnlyFileRefused()
{
    QFETCH(int, mode);

    const QByteArray before("[Tamzo]\nDay=3\n");
    writeBytes(path(), before);
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), mode_t(mode)), 0);

    QVERIFY(!iniWriteString(path(), "Tamzo", "Day", "5"));
    QVERIFY(!iniWriteString(path(), "Tamzo", "Month", "5"));
    TIniFile ini(path());
    ini.WriteInteger("Tamzo", "Day", 5);
    QVERIFY_THROWS_EXCEPTION(Error, ini.UpdateFile());
    QCOMPARE(readBytes(path()), before);
    QCOMPARE(modeOf(path()), mode_t(mode));
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
    // Reading is not affected.
    QCOMPARE(TIniFile(path()).ReadInteger("Tamzo", "Day", 0), 3);
}

void tst_FileRewrite::directoryAtPath()
{
    QVERIFY(QDir(m_dir.root()).mkdir("TAMZO.CFG"));
    QCOMPARE(iniFindString(path(), "Tamzo", "Day"), std::nullopt);
    QCOMPARE(TIniFile(path()).ReadInteger("Tamzo", "Day", 77), 77);
    QVERIFY(!iniWriteString(path(), "Tamzo", "Day", "5"));
    TIniFile ini(path());
    ini.WriteInteger("Tamzo", "Day", 5);
    QVERIFY_THROWS_EXCEPTION(Error, ini.UpdateFile());
    QVERIFY(QFileInfo(path()).isDir());
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
}

void tst_FileRewrite::symlinkTargetReplaced_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("links"); // "link>target", '@' standing for the test folder
    QTest::addColumn<QString>("realFile");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("usedPath");

    QTest::newRow("relative link")
        << QStringList{"real", "app"} << QStringList{"app/TAMZO.CFG>../real/target.cfg"}
        << "real/target.cfg" << true << "app/TAMZO.CFG";
    QTest::newRow("absolute link")
        << QStringList{"real", "app"} << QStringList{"app/TAMZO.CFG>@/real/target.cfg"}
        << "real/target.cfg" << true << "app/TAMZO.CFG";
    QTest::newRow("chain of links")
        << QStringList{"real", "app"}
        << QStringList{"app/TAMZO.CFG>second.cfg", "app/second.cfg>../real/target.cfg"}
        << "real/target.cfg" << true << "app/TAMZO.CFG";
    QTest::newRow("dot-dot through a linked folder")
        << QStringList{"deep/inner"}
        << QStringList{"via>deep/inner", "deep/inner/TAMZO.CFG>../real.cfg"} << "deep/real.cfg"
        << true << "via/TAMZO.CFG";
    QTest::newRow("dangling link creates its target")
        << QStringList{"real", "app"} << QStringList{"app/TAMZO.CFG>../real/new.cfg"}
        << "real/new.cfg" << false << "app/TAMZO.CFG";
}

void tst_FileRewrite::symlinkTargetReplaced()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, links);
    QFETCH(QString, realFile);
    QFETCH(bool, existing);
    QFETCH(QString, usedPath);

    const QString root = m_dir.root();
    for (const QString &folder : folders)
        QVERIFY(QDir(root).mkpath(folder));
    for (const QString &link : links) {
        const QStringList parts = link.split('>');
        QString target = parts[1];
        target.replace('@', root);
        QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                           QFile::encodeName(root + '/' + parts[0]).constData()),
                 0);
    }
    if (existing) {
        writeBytes(root + '/' + realFile, "[Tamzo]\nDay=3\n");
        QCOMPARE(::chmod(QFile::encodeName(root + '/' + realFile).constData(), 0640), 0);
    }
    QStringList expectedTree = tree(root);
    if (!existing) {
        expectedTree << realFile;
        expectedTree.sort();
    }

    QVERIFY(iniWriteString(root + '/' + usedPath, "Tamzo", "Day", "5"));

    for (const QString &link : links) {
        const QStringList parts = link.split('>');
        QVERIFY2(isSymLink(root + '/' + parts[0]), qPrintable(parts[0]));
        QCOMPARE(linkText(root + '/' + parts[0]), QString(parts[1]).replace('@', root));
    }
    QCOMPARE(readBytes(root + '/' + realFile), QByteArray("[Tamzo]\nDay=5\n"));
    if (existing)
        QCOMPARE(modeOf(root + '/' + realFile), mode_t(0640));
    QCOMPARE(iniReadString(root + '/' + usedPath, "Tamzo", "Day"), "5");
    QCOMPARE(tree(root), expectedTree);
}

void tst_FileRewrite::symlinkLoopFails()
{
    QCOMPARE(::symlink("b", QFile::encodeName(path("a")).constData()), 0);
    QCOMPARE(::symlink("a", QFile::encodeName(path("b")).constData()), 0);
    QCOMPARE(iniReadString(path("a"), "Tamzo", "Day"), QString());
    QVERIFY(!iniWriteString(path("a"), "Tamzo", "Day", "5"));
    QCOMPARE(tree(m_dir.root()), (QStringList{"a", "b"}));
}

void tst_FileRewrite::oversizedFileLeftAlone()
{
    QByteArray big = "[Tamzo]\nDay=3\n";
    big.resize(MaxFileSize + 1, ';');
    writeBytes(path(), big);

    QCOMPARE(iniFindString(path(), "Tamzo", "Day"), std::nullopt);
    QVERIFY(!iniWriteString(path(), "Tamzo", "Day", "5"));
    QVERIFY(readBytes(path()) == big);
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});

    // One byte less is still a settings file.
    big.chop(1);
    writeBytes(path(), big);
    QCOMPARE(iniReadString(path(), "Tamzo", "Day"), "3");

    // A write that would take it past the limit is refused: the file would no longer be
    // read. One that stays at the limit is made.
    QVERIFY(!iniWriteString(path(), "Tamzo", "Day", "31"));
    QVERIFY(readBytes(path()) == big);
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "5"));
    QCOMPARE(QFileInfo(path()).size(), MaxFileSize);
    QCOMPARE(iniReadString(path(), "Tamzo", "Day"), "5");
}

void tst_FileRewrite::writersTakeTurns_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced") << false;
    QTest::newRow("in place") << true;
}

// Two writers of one file at once, each a few hundred times counting up a key and setting
// every other key of [Tamzo] to values of other lengths than the other's. Had their
// writes interleaved, a cut would have taken the other's tail or padded it with NULs,
// and a count read before the other's write would have lost that one. Taking turns, the
// count is whole and the file ends as one of them last wrote it, the rest untouched.
void tst_FileRewrite::writersTakeTurns()
{
    QFETCH(bool, inPlace);
    constexpr int Rounds = 300;
    const QStringList keys = {"Year", "Month", "Day", "Hour", "Min", "Sec", "OnTop", "Left", "Top"};
    const auto batch = [&keys](int writer, int round) {
        QList<IniEntry> entries;
        for (const QString &key : keys)
            entries.append({"Tamzo", key,
                            writer == 0 ? QString::number(round % 10)
                                        : QString::number(-1000000 - round * (round % 7))});
        return entries;
    };
    QByteArray first = "; settings\n[Before]\nA=1\n[Tamzo]\nCount=0\n";
    for (const QString &key : keys)
        first += key.toUtf8() + "=55\n";
    for (int i = 0; i < 40; ++i)
        first += "[After" + QByteArray::number(i) + "]\nKey=" + QByteArray(i, 'a') + '\n';
    writeBytes(path(), first);

    const QByteArray dir = QFile::encodeName(m_dir.root());
    ::chmod(QFile::encodeName(path()).constData(), 0666);
    if (inPlace)
        closeFolder(dir, QFile::encodeName(path()));
    int barrier[2];
    QCOMPARE(::pipe(barrier), 0);
    QList<pid_t> writers;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(barrier[1]);
            if (inPlace)
                becomeFolderless(dir);
            char go;
            if (::read(barrier[0], &go, 1) != 0) // both start when the pipe closes
                ::_exit(5);
            for (int round = 0; round < Rounds; ++round) {
                const bool written = rewriteFile(path(), [&](QByteArray &text) {
                    int count = 0;
                    parseIniInteger(iniTextFind(text, "Tamzo", "Count").value_or("0"), count);
                    bool ok = iniTextWrite(text, "Tamzo", "Count", QString::number(count + 1));
                    for (const IniEntry &entry : batch(writer, round))
                        ok = ok && iniTextWrite(text, entry.section, entry.key, entry.value);
                    return ok;
                });
                if (!written)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        writers << child;
    }
    ::close(barrier[0]);
    ::close(barrier[1]);
    for (const pid_t child : writers) {
        int status = -1;
        ::waitpid(child, &status, 0);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 qPrintable(QString::number(status)));
    }
    reopenFolder(dir);

    QList<QByteArray> lastWrites;
    for (int writer = 0; writer < 2; ++writer) {
        QByteArray text = first;
        QVERIFY(iniTextWrite(text, "Tamzo", "Count", QString::number(2 * Rounds)));
        for (const IniEntry &entry : batch(writer, Rounds - 1))
            QVERIFY(iniTextWrite(text, entry.section, entry.key, entry.value));
        lastWrites << text;
    }
    const QByteArray now = readBytes(path());
    QVERIFY2(lastWrites.contains(now), now.constData());
    QCOMPARE(tree(m_dir.root()), QStringList{"TAMZO.CFG"});
}

QTEST_GUILESS_MAIN(tst_FileRewrite)
#include "tst_FileRewrite.moc"
