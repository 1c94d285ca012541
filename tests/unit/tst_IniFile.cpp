#include "Error.h"
#include "IniFile.h"
#include "Numbers.h"

#include "FileBytes.h"
#include "FolderClosed.h"
#include "IniTextCases.h"
#include "RenameCounter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

mode_t modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    return info.st_mode & 07777;
}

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

// Every name under a folder, hidden ones included, relative to it.
QStringList tree(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}

// "Section|Key|Value" rows as a batch.
QList<IniEntry> entries(const QStringList &rows)
{
    QList<IniEntry> list;
    for (const QString &row : rows) {
        const QStringList parts = row.split('|');
        list.append({parts[0], parts[1], parts[2]});
    }
    return list;
}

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

class tst_IniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    QString path(const QString &name = QStringLiteral("TAMZO.CFG")) const
    {
        return m_dir->filePath(name);
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void writeNumbers_data();
    void writeNumbers();
    void readString_data();
    void readString();
    void writeLayout_data();
    void writeLayout();
    void unwritableNamesRefused_data();
    void unwritableNamesRefused();
    void readOnlyFileRefused_data();
    void readOnlyFileRefused();
    void errorNamesFullPath();
    void missingFolderFails();
    void directoryAtPath();
    void failedWriteKeepsOldFile();
    void killedWriteKeepsOldFile();
    void noTemporaryFilesLeft();
    void batchWrites_data();
    void batchWrites();
    void updateFileFailsOnce();
    void staleTempFilesRemoved_data();
    void staleTempFilesRemoved();
    void inPlaceRewrite_data();
    void inPlaceRewrite();
    void permissionsKept_data();
    void permissionsKept();
    void newFileFollowsUmask_data();
    void newFileFollowsUmask();
    void ownerKept();
    void symlinkTargetReplaced_data();
    void symlinkTargetReplaced();
    void symlinkLoopFails();
    void badInput_data();
    void badInput();
    void oversizedFileLeftAlone();
    void writersTakeTurns_data();
    void writersTakeTurns();
    void fuzzWritesReadBack();
};

void tst_IniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << QByteArray("[Tamzo]\nDay=17\n") << -1 << 17;
    QTest::newRow("0x for day") << QByteArray("[Tamzo]\nDay=0x1F\n") << -1 << 31;
    QTest::newRow("dollar for year") << QByteArray("[Tamzo]\nDay=$7E8\n") << -1 << 2024;
    QTest::newRow("lone 0x fails") << QByteArray("[Tamzo]\nDay=0x\n") << 9 << 9;
    QTest::newRow("1F fails") << QByteArray("[Tamzo]\nDay=1F\n") << 9 << 9;
    QTest::newRow("blanks trimmed by the service")
        << QByteArray("[Tamzo]\nDay= \t5 \t\n") << 9 << 5;
    QTest::newRow("empty value") << QByteArray("[Tamzo]\nDay=\n") << 9 << 9;
    QTest::newRow("missing key") << QByteArray("[Tamzo]\nMonth=5\n") << 9 << 9;
    QTest::newRow("missing section") << QByteArray("[Other]\nDay=5\n") << 9 << 9;
    QTest::newRow("trailing comment is value text") << QByteArray("[Tamzo]\nDay=5 ;x\n") << 9 << 9;
    QTest::newRow("quotes are value text") << QByteArray("[Tamzo]\nDay=\"5\"\n") << 9 << 9;
    QTest::newRow("CRLF") << QByteArray("[Tamzo]\r\nDay=-12\r\n") << 9 << -12;
}

void tst_IniFile::readInteger()
{
    QFETCH(QByteArray, content);
    QFETCH(int, defaultValue);
    QFETCH(int, expected);

    writeBytes(path(), content);
    QCOMPARE(TIniFile(path()).ReadInteger("Tamzo", "Day", defaultValue), expected);
}

void tst_IniFile::readBool_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    QTest::newRow("1") << QByteArray("OnTop=1") << false << true;
    QTest::newRow("2") << QByteArray("OnTop=2") << false << true;
    QTest::newRow("-1") << QByteArray("OnTop=-1") << false << true;
    QTest::newRow("0x1") << QByteArray("OnTop=0x1") << false << true;
    QTest::newRow("0") << QByteArray("OnTop=0") << false << false;
    QTest::newRow("0 over a true default") << QByteArray("OnTop=0") << true << false;
    QTest::newRow("$0 over a true default") << QByteArray("OnTop=$0") << true << false;
    QTest::newRow("yes") << QByteArray("OnTop=yes") << false << false;
    QTest::newRow("true") << QByteArray("OnTop=true") << false << false;
    QTest::newRow("empty") << QByteArray("OnTop=") << false << false;
    QTest::newRow("yes gives a true default") << QByteArray("OnTop=yes") << true << true;
    QTest::newRow("missing, default false") << QByteArray("Other=1") << false << false;
    QTest::newRow("missing, default true") << QByteArray("Other=0") << true << true;
}

void tst_IniFile::readBool()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);

    writeBytes(path(), "[Tamzo]\n" + line + "\n");
    QCOMPARE(TIniFile(path()).ReadBool("Tamzo", "OnTop", defaultValue), expected);
}

void tst_IniFile::writeNumbers_data()
{
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("zero") << false << 0 << QByteArray("[Tamzo]\nDay=0\n");
    QTest::newRow("positive, no plus") << false << 450 << QByteArray("[Tamzo]\nDay=450\n");
    QTest::newRow("negative") << false << -5 << QByteArray("[Tamzo]\nDay=-5\n");
    QTest::newRow("max") << false << 2147483647 << QByteArray("[Tamzo]\nDay=2147483647\n");
    QTest::newRow("min") << false << int(-2147483647 - 1)
                         << QByteArray("[Tamzo]\nDay=-2147483648\n");
    QTest::newRow("true") << true << 1 << QByteArray("[Tamzo]\nDay=1\n");
    QTest::newRow("false") << true << 0 << QByteArray("[Tamzo]\nDay=0\n");
}

void tst_IniFile::writeNumbers()
{
    QFETCH(bool, asBool);
    QFETCH(int, value);
    QFETCH(QByteArray, expected);

    TIniFile ini(path());
    if (asBool)
        ini.WriteBool("Tamzo", "Day", value != 0);
    else
        ini.WriteInteger("Tamzo", "Day", value);
    QCOMPARE(readBytes(path()), QByteArray("<unreadable>")); // nothing before UpdateFile()
    ini.UpdateFile();
    QCOMPARE(readBytes(path()), expected);
    if (asBool)
        QCOMPARE(ini.ReadBool("Tamzo", "Day", value == 0), value != 0);
    else
        QCOMPARE(ini.ReadInteger("Tamzo", "Day", value ^ 1), value);
}

void tst_IniFile::readString_data()
{
    readRows();
}

void tst_IniFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, expected);

    writeBytes(path(), content);
    const std::optional<QString> value = iniFindString(path(), section, key);
    QCOMPARE(value.has_value(), found);
    QCOMPARE(iniReadString(path(), section, key), expected);
    QCOMPARE(TIniFile(path()).ReadString(section, key, "default"), found ? expected : "default");
}

void tst_IniFile::writeLayout_data()
{
    writeRows();
}

void tst_IniFile::writeLayout()
{
    QFETCH(bool, existing);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    if (existing)
        writeBytes(path(), before);
    QVERIFY(iniWriteString(path(), section, key, value));
    QCOMPARE(readBytes(path()), after);
    QCOMPARE(iniFindString(path(), section, key), std::optional(value.trimmed()));
}

void tst_IniFile::unwritableNamesRefused_data()
{
    unwritableNameRows();
}

void tst_IniFile::unwritableNamesRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray before("[Tamzo]\nDay=3\n");
    writeBytes(path(), before);
    QVERIFY(!iniWriteString(path(), section, key, value));
    QCOMPARE(readBytes(path()), before);
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
}

void tst_IniFile::readOnlyFileRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0444") << 0444;
    QTest::newRow("0400") << 0400;
    QTest::newRow("0555") << 0555;
    QTest::newRow("0466 group and others may write") << 0466;
}

void tst_IniFile::readOnlyFileRefused()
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
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
    // Reading is not affected.
    QCOMPARE(TIniFile(path()).ReadInteger("Tamzo", "Day", 0), 3);
}

void tst_IniFile::errorNamesFullPath()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const QString here = QDir::currentPath();
    writeBytes(path(), "[Tamzo]\n");
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0444), 0);

    QString message;
    try {
        TIniFile ini("TAMZO.CFG");
        ini.WriteBool("Tamzo", "OnTop", true);
        ini.UpdateFile();
    } catch (const Error &e) {
        message = QString::fromUtf8(e.what());
    }
    QDir::setCurrent(previous);
    QCOMPARE(message, "Unable to write to " + here + "/TAMZO.CFG");
}

void tst_IniFile::missingFolderFails()
{
    const QString file = m_dir->path() + "/missing/TAMZO.CFG";
    QVERIFY(!iniWriteString(file, "Tamzo", "Day", "5"));
    QCOMPARE(iniReadString(file, "Tamzo", "Day"), QString());
    QString message;
    try {
        TIniFile ini(file);
        ini.WriteString("Tamzo", "Day", "5");
        ini.UpdateFile();
    } catch (const Error &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, "Unable to write to " + file);
    QCOMPARE(tree(m_dir->path()), QStringList());
}

void tst_IniFile::directoryAtPath()
{
    QVERIFY(QDir(m_dir->path()).mkdir("TAMZO.CFG"));
    QCOMPARE(iniFindString(path(), "Tamzo", "Day"), std::nullopt);
    QCOMPARE(TIniFile(path()).ReadInteger("Tamzo", "Day", 77), 77);
    QVERIFY(!iniWriteString(path(), "Tamzo", "Day", "5"));
    TIniFile ini(path());
    ini.WriteInteger("Tamzo", "Day", 5);
    QVERIFY_THROWS_EXCEPTION(Error, ini.UpdateFile());
    QVERIFY(QFileInfo(path()).isDir());
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
}

// A file-size limit makes the write of the new content fail half-way, as a full disk
// would; it works for root as well.
void tst_IniFile::failedWriteKeepsOldFile()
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
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
}

// The writing process dies in the middle of the write.
void tst_IniFile::killedWriteKeepsOldFile()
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
        ::open(QFile::encodeName(m_dir->path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        QSKIP("this file system has no unnamed temporary files");
    ::close(probe);
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
}

void tst_IniFile::noTemporaryFilesLeft()
{
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "1"));   // creates
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "2"));   // replaces
    QVERIFY(iniWriteString(path(), "Tamzo", "Month", "3")); // adds
    QVERIFY(iniWriteString(path(), "Tamzo", "Month", "3")); // changes nothing
    QVERIFY(iniWriteString(path(), "Other", "A", "4"));     // new section
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=2\nMonth=3\n[Other]\nA=4\n"));
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
}

void tst_IniFile::batchWrites_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("batch");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("the settings dialog's keys, new file")
        << QByteArray()
        << QStringList{"Tamzo|Year|2026", "Tamzo|Month|12", "Tamzo|Day|15", "Tamzo|Hour|14",
                       "Tamzo|Min|3",     "Tamzo|Sec|20",   "Tamzo|OnTop|0"}
        << true
        << QByteArray("[Tamzo]\nYear=2026\nMonth=12\nDay=15\nHour=14\nMin=3\nSec=20\n"
                      "OnTop=0\n");
    QTest::newRow("replaced and added, others kept")
        << QByteArray("; mine\r\n[Tamzo]\r\nDay=3\r\nX=1\r\n[Other]\r\nA=1\r\n")
        << QStringList{"Tamzo|Year|2030", "Tamzo|Day|5", "Other|B|2"} << true
        << QByteArray("; mine\r\n[Tamzo]\r\nDay=5\r\nX=1\r\nYear=2030\r\n[Other]\r\nA=1\r\n"
                      "B=2\r\n");
    QTest::newRow("a key given twice keeps the last value")
        << QByteArray("[Tamzo]\nDay=3\n") << QStringList{"Tamzo|Day|4", "tamzo|DAY|5"} << true
        << QByteArray("[Tamzo]\nDay=5\n");
    QTest::newRow("nothing changes, nothing replaced")
        << QByteArray("[Tamzo]\nLeft=1\nTop=2\n") << QStringList{"Tamzo|Left|1", "Tamzo|Top|2"}
        << true << QByteArray("[Tamzo]\nLeft=1\nTop=2\n");
    QTest::newRow("a bad name late in the batch writes nothing")
        << QByteArray("[Tamzo]\nDay=3\n") << QStringList{"Tamzo|Day|5", "Tamzo|D=y|1"} << false
        << QByteArray("[Tamzo]\nDay=3\n");
    QTest::newRow("a bad value late in the batch writes nothing")
        << QByteArray() << QStringList{"Tamzo|Day|5", "Tamzo|Month|1\n2"} << false
        << QByteArray("<unreadable>");
}

// A batch is applied in order and replaces the file once, or not at all.
void tst_IniFile::batchWrites()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, batch);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);

    if (!before.isEmpty())
        writeBytes(path(), before);
    RenameCounter renames(m_dir->path());
    QCOMPARE(iniWriteStrings(path(), entries(batch)), ok);
    QCOMPARE(readBytes(path()), after);
    QCOMPARE(renames.count(), after != before && ok ? 1 : 0);
    QCOMPARE(tree(m_dir->path()), QStringList(ok || !before.isEmpty() ? 1 : 0, "TAMZO.CFG"));
}

// A window's failed batch raises one error and is forgotten.
void tst_IniFile::updateFileFailsOnce()
{
    writeBytes(path(), "[Tamzo]\nDay=3\n");
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    TIniFile ini(path());
    ini.WriteInteger("Tamzo", "Day", 5);
    ini.WriteInteger("Tamzo", "Month", 6);
    QVERIFY_THROWS_EXCEPTION(Error, ini.UpdateFile());
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    ini.UpdateFile();
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=3\n"));
    ini.WriteInteger("Tamzo", "Day", 7);
    ini.UpdateFile();
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=7\n"));
}

void tst_IniFile::staleTempFilesRemoved_data()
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

void tst_IniFile::staleTempFilesRemoved()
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
            QVERIFY(QDir(m_dir->path()).mkdir(name));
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
    QCOMPARE(tree(m_dir->path()), expected);
}

void tst_IniFile::inPlaceRewrite_data()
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
void tst_IniFile::inPlaceRewrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, batch);
    QFETCH(int, sizeLimit);
    QFETCH(bool, ok);
    QFETCH(QByteArray, after);

    writeBytes(path(), before);
    struct stat old;
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &old), 0);
    QCOMPARE(writeInPlace(m_dir->path(), path(), entries(batch), rlim_t(sizeLimit)), ok);
    QCOMPARE(readBytes(path()), after);
    struct stat now;
    QCOMPARE(::stat(QFile::encodeName(path()).constData(), &now), 0);
    QCOMPARE(now.st_ino, old.st_ino); // the same file, not a replacement
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
}

void tst_IniFile::permissionsKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0644") << 0644;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0606") << 0606;
    QTest::newRow("0755 execute bits") << 0755;
    QTest::newRow("0666 beyond the umask") << 0666;
}

void tst_IniFile::permissionsKept()
{
    QFETCH(int, mode);

    writeBytes(path(), "[Tamzo]\nDay=3\n");
    QCOMPARE(::chmod(QFile::encodeName(path()).constData(), mode_t(mode)), 0);
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "5"));
    QVERIFY(iniWriteString(path(), "Tamzo", "Month", "6"));
    QCOMPARE(readBytes(path()), QByteArray("[Tamzo]\nDay=5\nMonth=6\n"));
    QCOMPARE(modeOf(path()), mode_t(mode));
}

void tst_IniFile::newFileFollowsUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("027") << 027 << 0640;
    QTest::newRow("000") << 000 << 0666;
}

void tst_IniFile::newFileFollowsUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);

    const mode_t saved = ::umask(mode_t(mask));
    const bool written = iniWriteString(path(), "Tamzo", "Day", "5");
    ::umask(saved);
    QVERIFY(written);
    QCOMPARE(modeOf(path()), mode_t(mode));
}

void tst_IniFile::ownerKept()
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

void tst_IniFile::symlinkTargetReplaced_data()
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

void tst_IniFile::symlinkTargetReplaced()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, links);
    QFETCH(QString, realFile);
    QFETCH(bool, existing);
    QFETCH(QString, usedPath);

    const QString root = m_dir->path();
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

void tst_IniFile::symlinkLoopFails()
{
    QCOMPARE(::symlink("b", QFile::encodeName(path("a")).constData()), 0);
    QCOMPARE(::symlink("a", QFile::encodeName(path("b")).constData()), 0);
    QCOMPARE(iniReadString(path("a"), "Tamzo", "Day"), QString());
    QVERIFY(!iniWriteString(path("a"), "Tamzo", "Day", "5"));
    QCOMPARE(tree(m_dir->path()), (QStringList{"a", "b"}));
}

void tst_IniFile::badInput_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("dayBefore");
    QTest::addColumn<QByteArray>("after"); // with Day=7 written

    QTest::newRow("empty") << QByteArray() << false << "" << QByteArray("[Tamzo]\nDay=7\n");

    QByteArray sections;
    for (int i = 0; sections.size() < 4 * 1024 * 1024; ++i)
        sections += "[S" + QByteArray::number(i) + "]\nKey=Value " + QByteArray::number(i) + "\n";
    QTest::newRow("huge, key in the middle") << sections + "[Tamzo]\nDay=3\n" + sections << true
                                             << "3" << sections + "[Tamzo]\nDay=7\n" + sections;
    QTest::newRow("huge, no section") << sections << false << "" << sections + "[Tamzo]\nDay=7\n";

    // Random bytes without a line feed: one line before any section.
    QRandomGenerator random(7);
    QByteArray binary(64 * 1024, Qt::Uninitialized);
    for (char &c : binary) {
        c = char(random.bounded(256));
        if (c == '\n')
            c = 'n';
    }
    QTest::newRow("binary") << binary << false << "" << binary + "\n[Tamzo]\nDay=7\n";

    const QByteArray nuls(1024 * 1024, '\0');
    QTest::newRow("NUL-filled") << nuls << false << "" << nuls + "\n[Tamzo]\nDay=7\n";
    QTest::newRow("NULs around the section")
        << nuls + "\n[Tamzo]\nDay=3\n" + nuls << true << "3" << nuls + "\n[Tamzo]\nDay=7\n" + nuls;

    const QByteArray longValue(3 * 1024 * 1024, 'x');
    QTest::newRow("very long line before the key") << "[Tamzo]\nNote=" + longValue + "\nDay=3\n"
                                                   << true << "3"
                                                   << "[Tamzo]\nNote=" + longValue + "\nDay=7\n";
    QTest::newRow("very long value replaced")
        << "[Tamzo]\nDay=" + longValue + "\nYear=1\n"
        << true << QString::fromLatin1(longValue) << QByteArray("[Tamzo]\nDay=7\nYear=1\n");
    QTest::newRow("very long line without equals") << "[Tamzo]\n" + longValue << false << ""
                                                   << "[Tamzo]\nDay=7\n" + longValue;

    QTest::newRow("no final line end")
        << QByteArray("[Tamzo]\nDay=3") << true << "3" << QByteArray("[Tamzo]\nDay=7");
    QTest::newRow("CRLF") << QByteArray("[Tamzo]\r\nDay=3\r\n") << true << "3"
                          << QByteArray("[Tamzo]\r\nDay=7\r\n");
    // CR alone ends no line: the key sits after the header's closing bracket.
    QTest::newRow("lone CRs") << QByteArray("[Tamzo]\rDay=3\r") << false << ""
                              << QByteArray("[Tamzo]\rDay=3\r\nDay=7\n");
    QTest::newRow("duplicates") << QByteArray("[Tamzo]\nDay=1\nDay=2\n[tamzo]\nDay=3\n") << true
                                << "1" << QByteArray("[Tamzo]\nDay=7\nDay=2\n[tamzo]\nDay=3\n");
}

void tst_IniFile::badInput()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, found);
    QFETCH(QString, dayBefore);
    QFETCH(QByteArray, after);

    writeBytes(path(), before);
    QCOMPARE(iniFindString(path(), "Tamzo", "Day").has_value(), found);
    QCOMPARE(iniReadString(path(), "Tamzo", "Day"), dayBefore);
    QVERIFY(iniWriteString(path(), "Tamzo", "Day", "7"));
    QCOMPARE(readBytes(path()), after);
    QCOMPARE(TIniFile(path()).ReadInteger("Tamzo", "Day", 0), 7);
}

void tst_IniFile::writersTakeTurns_data()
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
void tst_IniFile::writersTakeTurns()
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

    const QByteArray dir = QFile::encodeName(m_dir->path());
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
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
}

void tst_IniFile::oversizedFileLeftAlone()
{
    QByteArray big = "[Tamzo]\nDay=3\n";
    big.resize(MaxFileSize + 1, ';');
    writeBytes(path(), big);

    QCOMPARE(iniFindString(path(), "Tamzo", "Day"), std::nullopt);
    QVERIFY(!iniWriteString(path(), "Tamzo", "Day", "5"));
    QVERIFY(readBytes(path()) == big);
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});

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

// Junk built mostly from the characters the layout cares about. After a write the key
// reads back, the keys around it read as before, and writing the same value again
// changes no byte.
void tst_IniFile::fuzzWritesReadBack()
{
    const QList<QByteArray> pieces = {
        "[",
        "]",
        "=",
        ";",
        "#",
        "\r",
        "\n",
        "\r\n",
        " ",
        "\t",
        QByteArray(1, '\0'),
        "Tamzo",
        "tamzo",
        "Day",
        "DAY",
        "Year",
        "Other",
        "[Tamzo]",
        "[Other]\n",
        "Day=",
        "\xEF\xBB\xBF",
        "\xFF",
        "\xC3",
        "\xC3\xA4",
        "x",
        "5",
        "\n[Tamzo",
        "Year=1\n",
    };
    const QList<QPair<QString, QString>> neighbours = {
        {"Tamzo", "Year"}, {"Other", "Day"}, {"Tamzo", "Da"}, {"Tamzo", "Day="}, {"Other", "Year"},
    };
    QRandomGenerator random(20240517);
    for (int round = 0; round < 400; ++round) {
        QByteArray junk;
        const int count = random.bounded(80);
        for (int i = 0; i < count; ++i) {
            if (random.bounded(8) == 0)
                junk += char(random.bounded(256));
            else
                junk += pieces[random.bounded(int(pieces.size()))];
        }
        writeBytes(path(), junk);

        QList<std::optional<QString>> around;
        for (const auto &[section, key] : neighbours)
            around << iniFindString(path(), section, key);

        const QString value = QString::number(int(random.generate()));
        QVERIFY2(iniWriteString(path(), "Tamzo", "Day", value),
                 junk.toPercentEncoding().constData());
        QCOMPARE(iniReadString(path(), "tamzo", "day"), value);
        for (qsizetype i = 0; i < neighbours.size(); ++i)
            QCOMPARE(iniFindString(path(), neighbours[i].first, neighbours[i].second), around[i]);

        const QByteArray written = readBytes(path());
        QVERIFY(iniWriteString(path(), "Tamzo", "Day", value));
        QCOMPARE(readBytes(path()), written);
        // A BOM the file began with stays first.
        if (junk.startsWith("\xEF\xBB\xBF"))
            QVERIFY(written.startsWith("\xEF\xBB\xBF"));
    }
    QCOMPARE(tree(m_dir->path()), QStringList{"TAMZO.CFG"});
}

QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_IniFile.moc"
