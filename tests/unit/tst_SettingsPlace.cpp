// Where the settings file is read and written: beside the program, or the user's own
// copy where the user can write beside the program by neither way. The choice as a
// table over what the user may do there, then the same facts found on real folders, as
// the user nobody and on a read-only mount.

#include "Error.h"
#include "FileRewrite.h"
#include "IniFile.h"
#include "SettingsPlace.h"

#include "FileBytes.h"
#include "FolderClosed.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const QByteArray Shipped("; shipped with the program\n[Other]\nKey=kept\n[Tamzo]\nDay=1\nTop=3\n");
const QByteArray OwnCopy("[Tamzo]\nDay=5\n");

mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                   : mode_t(-1);
}

// Sets or clears an environment variable for the life of the object.
class EnvVar
{
public:
    EnvVar(const char *name, const std::optional<QByteArray> &value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

// Runs `work` in a forked child as the user nobody (as ourselves when not root); its
// return value is the child's status, CannotBecomeNobody when it could not become nobody.
constexpr int CannotBecomeNobody = 100;
constexpr int CannotMount = 101;
template <typename Work> int asNobody(Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && !becomeNobody())
            ::_exit(CannotBecomeNobody);
        ::_exit(work());
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int accessBits(const WriteAccess &a)
{
    return (a.fileWritable ? 1 : 0) | (a.folderWritable ? 2 : 0) | (a.readOnlyFs ? 4 : 0);
}

void chownToNobody(const QString &path)
{
    const struct passwd *nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
}
} // namespace

class tst_SettingsPlace : public QObject
{
    Q_OBJECT

private slots:
    void configHome_data()
    {
        QTest::addColumn<QVariant>("xdg"); // a null QVariant: unset
        QTest::addColumn<QVariant>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_CONFIG_HOME first")
            << QVariant("/x/conf/") << QVariant("/h") << "/x/conf";
        QTest::newRow("unset: HOME/.config") << QVariant() << QVariant("/h") << "/h/.config";
        QTest::newRow("empty: HOME/.config") << QVariant("") << QVariant("/h") << "/h/.config";
        QTest::newRow("relative: ignored") << QVariant("conf") << QVariant("/h") << "/h/.config";
        QTest::newRow("no home") << QVariant() << QVariant() << QString();
        QTest::newRow("relative home") << QVariant("x") << QVariant("home") << QString();
        QTest::newRow("XDG alone") << QVariant("/x") << QVariant() << "/x";
    }
    void configHome()
    {
        QFETCH(QVariant, xdg);
        QFETCH(QVariant, home);
        QFETCH(QString, expected);
        const auto value = [](const QVariant &v) {
            return v.isNull() ? std::nullopt : std::optional(v.toString().toUtf8());
        };
        const EnvVar x("XDG_CONFIG_HOME", value(xdg)), h("HOME", value(home));
        QCOMPARE(::configHome(), expected);
    }

    void copyNamedForTheProgramFolder()
    {
        const EnvVar x("XDG_CONFIG_HOME", QByteArray("/home/u/.config"));
        QCOMPARE(userCopyPath("/usr/lib/tamzo", "TAMZO.CFG"),
                 QString("/home/u/.config/tamzo/usr/lib/tamzo/TAMZO.CFG"));
        QCOMPARE(userCopyPath("/opt/Count Down/lib/tamzo/", "TAMZO.CFG"),
                 QString("/home/u/.config/tamzo/opt/Count Down/lib/tamzo/TAMZO.CFG"));
        QCOMPARE(userCopyPath("/", "TAMZO.CFG"), QString("/home/u/.config/tamzo/TAMZO.CFG"));
        QCOMPARE(userCopyPath("lib/tamzo", "TAMZO.CFG"), QString());
        const EnvVar noXdg("XDG_CONFIG_HOME", std::nullopt), noHome("HOME", std::nullopt);
        QCOMPARE(userCopyPath("/usr/lib/tamzo", "TAMZO.CFG"), QString());
    }

    // The facts are the table's; the files are real, and the write goes through the INI
    // service as the windows' writes do.
    void choiceOfPlace_data()
    {
        QTest::addColumn<bool>("besidePresent");
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("readOnlyFs");
        QTest::addColumn<bool>("copyPresent");
        QTest::addColumn<bool>("hasHome");
        QTest::addColumn<bool>("readsCopy");
        QTest::addColumn<bool>("writesCopy");
        // besidePresent, fileWritable, folderWritable, readOnlyFs, copyPresent, hasHome
        QTest::newRow("file and folder open")
            << true << true << true << false << false << true << false << false;
        QTest::newRow("file open, folder closed: in place")
            << true << true << false << false << false << true << false << false;
        QTest::newRow("read-only file in an open folder: refused there")
            << true << false << true << false << false << true << false << false;
        QTest::newRow("no file, folder open")
            << false << false << true << false << false << true << false << false;
        QTest::newRow("file and folder closed: copy made")
            << true << false << false << false << false << true << false << true;
        QTest::newRow("no file, folder closed: copy made")
            << false << false << false << false << false << true << false << true;
        QTest::newRow("file alone on a read-only mount: copy made")
            << true << false << true << true << false << true << false << true;
        QTest::newRow("copy present, folder open: the copy")
            << true << true << true << false << true << true << true << true;
        QTest::newRow("copy present, folder closed: the copy")
            << true << false << false << false << true << true << true << true;
        QTest::newRow("both closed, no home: beside as ever")
            << true << false << false << false << false << false << false << false;
    }
    void choiceOfPlace()
    {
        QFETCH(bool, besidePresent);
        QFETCH(bool, fileWritable);
        QFETCH(bool, folderWritable);
        QFETCH(bool, readOnlyFs);
        QFETCH(bool, copyPresent);
        QFETCH(bool, hasHome);
        QFETCH(bool, readsCopy);
        QFETCH(bool, writesCopy);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString beside = dir.filePath("program/TAMZO.CFG");
        const QString copy = dir.filePath("config/tamzo/program/TAMZO.CFG");
        QVERIFY(QDir(dir.path()).mkpath("program"));
        if (besidePresent)
            writeBytes(beside, Shipped);
        if (copyPresent) {
            QVERIFY(QDir(dir.path()).mkpath("config/tamzo/program"));
            writeBytes(copy, OwnCopy);
        }
        const WriteAccess facts{fileWritable, folderWritable, readOnlyFs};
        int probes = 0;
        const SettingsPlace place(beside, hasHome ? copy : QString(), [&](const QString &path) {
            ++probes;
            return path == beside ? facts : WriteAccess{};
        });

        const int stored = copyPresent ? 5 : besidePresent ? 1 : 0;
        QCOMPARE(TIniFile(place).ReadInteger("Tamzo", "Day", 0), stored);
        QCOMPARE(place.readPath(), readsCopy ? copy : beside);

        TIniFile ini(place);
        ini.WriteInteger("Tamzo", "Day", 9);
        ini.UpdateFile();
        // What the exit wrote is what the next start reads.
        QCOMPARE(TIniFile(place).ReadInteger("Tamzo", "Day", 0), 9);
        if (writesCopy) {
            QCOMPARE(readBytes(beside), besidePresent ? Shipped : QByteArray("<unreadable>"));
            QByteArray expected = copyPresent ? OwnCopy : besidePresent ? Shipped : "[Tamzo]\n";
            expected.replace(copyPresent ? "Day=5" : "Day=1", "Day=9");
            if (!besidePresent)
                expected += "Day=9\n";
            QCOMPARE(readBytes(copy), expected);
            if (!copyPresent)
                QCOMPARE(modeOf(dir.filePath("config/tamzo")), mode_t(0700));
        } else {
            QCOMPARE(readBytes(beside), besidePresent
                                            ? QByteArray(Shipped).replace("Day=1", "Day=9")
                                            : QByteArray("[Tamzo]\nDay=9\n"));
            QVERIFY(!QFileInfo::exists(dir.filePath("config/tamzo/program")) || copyPresent);
        }
        // Beside is looked at only while there is a copy to go to and it is not there yet.
        QCOMPARE(probes > 0, hasHome && !copyPresent);
    }

    // The facts the choice is made on, found on real folders by the user nobody, the
    // way a program installed by the administrator meets a user.
    void accessAsNobody_data()
    {
        QTest::addColumn<int>("fileMode"); // -1: no file
        QTest::addColumn<bool>("nobodysFolder");
        QTest::addColumn<int>("expected"); // file 1, folder 2, read-only file system 4
        QTest::newRow("root's file in root's folder") << 0644 << false << 0;
        QTest::newRow("no file in root's folder") << -1 << false << 0;
        QTest::newRow("a file open to all in root's folder") << 0666 << false << 1;
        QTest::newRow("own read-only file in own folder") << 0444 << true << 2;
        QTest::newRow("own file in own folder") << 0644 << true << 3;
    }
    void accessAsNobody()
    {
        QFETCH(int, fileMode);
        QFETCH(bool, nobodysFolder);
        QFETCH(int, expected);
        if (::geteuid() != 0)
            QSKIP("needs root: it hands files to the user nobody");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("TAMZO.CFG");
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        if (nobodysFolder)
            chownToNobody(dir.path());
        if (fileMode >= 0) {
            writeBytes(path, Shipped);
            if (nobodysFolder)
                chownToNobody(path);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
        }
        const int status = asNobody([&path] { return accessBits(writeAccess(path)); });
        QVERIFY(status != CannotBecomeNobody);
        QCOMPARE(status, expected);
    }

    // Real read-only mounts, in a mount namespace of a child's own: the program's folder,
    // or the file alone in a folder that takes new files (as containers mount single
    // files). Even root, who may write anything else, writes to the copy.
    void readOnlyMount_data()
    {
        QTest::addColumn<bool>("fileAlone");
        QTest::addColumn<int>("expected"); // file 1, folder 2, read-only file system 4
        QTest::newRow("the folder") << false << 4;
        QTest::newRow("the file alone") << true << 6;
    }
    void readOnlyMount()
    {
        QFETCH(bool, fileAlone);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath("program");
        QVERIFY(QDir(dir.path()).mkpath("program"));
        const QString beside = program + "/TAMZO.CFG";
        const QString copy = dir.filePath("config/tamzo/program/TAMZO.CFG");
        writeBytes(beside, Shipped);
        const pid_t child = ::fork();
        if (child == 0) {
            const QByteArray mounted = QFile::encodeName(fileAlone ? beside : program);
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(mounted.constData(), mounted.constData(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, mounted.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr) != 0)
                ::_exit(CannotMount);
            if (accessBits(writeAccess(beside)) != expected)
                ::_exit(1);
            TIniFile ini{SettingsPlace(beside, copy)};
            ini.WriteInteger("Tamzo", "Day", 9);
            try {
                ini.UpdateFile();
            } catch (const Error &) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == CannotMount)
            QSKIP("no read-only mount here (needs CAP_SYS_ADMIN)");
        QCOMPARE(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        QCOMPARE(readBytes(beside), Shipped);
        QCOMPARE(readBytes(copy), QByteArray(Shipped).replace("Day=1", "Day=9"));
    }

    // The whole way, as the user nobody beside a program root installed: the copy in an
    // own home; the box's error for a home that cannot be written, naming the copy; and
    // without a home, naming the file beside the program as before. The file beside the
    // program stays as it was.
    void installedByRoot_data()
    {
        QTest::addColumn<QString>("home"); // "own", "root's" or "none"
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("errorNamesCopy");
        QTest::newRow("own home: saved to the copy") << "own" << true << false;
        QTest::newRow("home closed: error names the copy") << "root's" << false << true;
        QTest::newRow("no home: error names the file beside") << "none" << false << false;
    }
    void installedByRoot()
    {
        QFETCH(QString, home);
        QFETCH(bool, saved);
        QFETCH(bool, errorNamesCopy);
        if (::geteuid() != 0)
            QSKIP("needs root: it hands files to the user nobody");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QVERIFY(QDir(dir.path()).mkpath("lib/tamzo") && QDir(dir.path()).mkpath("home"));
        const QString beside = dir.filePath("lib/tamzo/TAMZO.CFG");
        writeBytes(beside, Shipped);
        if (home == "own")
            chownToNobody(dir.filePath("home"));

        const EnvVar x("XDG_CONFIG_HOME", std::nullopt);
        const EnvVar h("HOME", home == "none"
                                   ? std::nullopt
                                   : std::optional(QFile::encodeName(dir.filePath("home"))));
        const QString copy = userCopyPath(dir.filePath("lib/tamzo"), "TAMZO.CFG");
        QCOMPARE(copy.isEmpty(), home == "none");
        const QString expected = "Unable to write to " + (errorNamesCopy ? copy : beside);
        const int status = asNobody([&] {
            TIniFile ini{SettingsPlace(beside, copy)};
            ini.WriteInteger("Tamzo", "Day", 9);
            try {
                ini.UpdateFile();
            } catch (const Error &e) {
                return QString::fromStdString(e.what()) == expected ? 1 : 2;
            }
            return 0;
        });
        QCOMPARE(status, saved ? 0 : 1);
        QCOMPARE(readBytes(beside), Shipped);
        if (saved) {
            QCOMPARE(copy,
                     dir.filePath("home/.config/tamzo") + dir.path() + "/lib/tamzo/TAMZO.CFG");
            QCOMPARE(readBytes(copy), QByteArray(Shipped).replace("Day=1", "Day=9"));
        } else {
            QCOMPARE(QDir(dir.filePath("home"))
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
    }
};

QTEST_GUILESS_MAIN(tst_SettingsPlace)
#include "tst_SettingsPlace.moc"
