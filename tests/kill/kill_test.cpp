// Kills the settings writer with SIGKILL at random moments of its writes and checks,
// after each kill, that the file holds the settings of a whole number of windows'
// batches, and that the next, unkilled run leaves the right file and no temporary file.
// Two ways of writing: the replacement of the file (the folder writable) and the
// rewrite in place (the file writable, the folder not; run as the user nobody when we
// are root, who may write any folder). Both also with a file of several pages whose
// section straddles a page boundary: in place, only a change within one page may be
// made there, and any other is refused with the file left as it was.
//
//   kill_test <ini_writer> <kills per way> [seed]

#include "IniFile.h"
#include "KillRounds.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int Rounds = 4; // per killed run: eight batches to land in

[[noreturn]] void fail(const char *what, const QByteArray &detail = {})
{
    std::fprintf(stderr, "FAIL: %s\n%s\n", what, detail.constData());
    std::exit(1);
}

QByteArray readAll(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read the settings file", path);
    return file.readAll();
}

QStringList folderNames(const QByteArray &dir)
{
    return QDir(QFile::decodeName(dir))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

ino_t fileInode(const QByteArray &path)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        fail("no settings file", path);
    return info.st_ino;
}

struct Way {
    const char *name;
    bool inPlace;
    qsizetype sectionAt; // where [Tamzo] starts, pushed there by a comment before it
};

constexpr qsizetype Page = 4096;

// In place, a batch is written only when the bytes it changes (with a shorter content
// padded to the old length) lie in one page.
bool changesWithinOnePage(const QByteArray &old, const QByteArray &now)
{
    QByteArray padded = now;
    if (padded.size() < old.size())
        padded.append(old.size() - padded.size(), '\n');
    qsizetype first = 0;
    while (first < old.size() && old[first] == padded[first])
        ++first;
    qsizetype end = padded.size();
    while (end > first && end <= old.size() && old[end - 1] == padded[end - 1])
        --end;
    return first == end || first / Page == (end - 1) / Page;
}

class Runner
{
public:
    Runner(const QByteArray &writer, const QByteArray &root, const Way &way)
        : m_writer(writer), m_inPlace(way.inPlace)
    {
        static int folders = 0;
        m_dir = root + "/way" + QByteArray::number(++folders);
        m_file = m_dir + "/TAMZO.CFG";
        if (::mkdir(m_dir.constData(), 0755) != 0)
            fail("mkdir", m_dir);
        QByteArray first = "; kept\n";
        if (way.sectionAt > first.size() + 3)
            first += "; " + QByteArray(way.sectionAt - first.size() - 3, 'x') + '\n';
        first += "[Tamzo]\nYear=2030\nMonth=1\nDay=2\nHour=3\nMin=4\nSec=5\n"
                 "OnTop=1\nLeft=300\nTop=200\n[Other]\nKey=kept\n";
        QFile out(QFile::decodeName(m_file));
        if (!out.open(QIODevice::WriteOnly) || out.write(first) < 0)
            fail("cannot write the first file", m_file);
        out.close();
        if (m_inPlace) {
            ::chmod(m_file.constData(), 0666);
            m_root = ::geteuid() == 0;
            if (m_root) {
                const struct passwd *nobody = ::getpwnam("nobody");
                if (!nobody)
                    fail("no user nobody to write in place as");
                m_uid = nobody->pw_uid;
                m_gid = nobody->pw_gid;
            } else {
                ::chmod(m_dir.constData(), 0555);
            }
        }
    }
    ~Runner() { ::chmod(m_dir.constData(), 0755); }

    QByteArray file() const { return m_file; }
    QByteArray dir() const { return m_dir; }
    bool inPlaceWay() const { return m_inPlace; }

    // Starts the writer and waits for its "R"; returns its pid.
    pid_t start(int firstRound, int rounds)
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            fail("pipe");
        const QByteArray first = QByteArray::number(firstRound);
        const QByteArray count = QByteArray::number(rounds);
        const pid_t child = ::fork();
        if (child < 0)
            fail("fork");
        if (child == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            if (m_inPlace && m_root &&
                (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0))
                ::_exit(70);
            struct rlimit none = {0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            ::execl(m_writer.constData(), m_writer.constData(), m_file.constData(),
                    first.constData(), count.constData(), static_cast<char *>(nullptr));
            ::_exit(71);
        }
        ::close(pipeFds[1]);
        char ready = 0;
        ssize_t n;
        do
            n = ::read(pipeFds[0], &ready, 1);
        while (n < 0 && errno == EINTR);
        ::close(pipeFds[0]);
        if (n != 1 || ready != 'R') {
            int status = 0;
            ::waitpid(child, &status, 0);
            fail("the writer did not start", QByteArray::number(status));
        }
        return child;
    }

    int wait(pid_t child)
    {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

private:
    QByteArray m_writer;
    QByteArray m_dir;
    QByteArray m_file;
    bool m_inPlace;
    bool m_root = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// The file after each batch of rounds [first, first + rounds), starting from `from`, and
// how many batches are refused on the way.
struct States {
    QList<QByteArray> files;
    int refused = 0;
    int status() const { return refused ? 2 << 8 : 0; } // what waitpid() tells of the writer
};

States statesAfter(QByteArray from, int first, int rounds, bool inPlace)
{
    States states{{from}};
    for (int round = first; round < first + rounds; ++round)
        for (const QList<IniEntry> &window : killRoundWindows(round)) {
            QByteArray next = from;
            for (const IniEntry &entry : window)
                if (!iniTextWrite(next, entry.section, entry.key, entry.value))
                    fail("a batch the writer uses is refused");
            if (inPlace && !changesWithinOnePage(from, next))
                ++states.refused;
            else
                from = next;
            states.files << from;
        }
    return states;
}

// Which state the file is in: its index, or -1. In place, a kill between the write and
// the cut leaves the new content padded with line ends to the old length.
int matchState(const QList<QByteArray> &states, const QByteArray &bytes, bool inPlace)
{
    for (int i = int(states.size()) - 1; i >= 0; --i) {
        if (bytes == states[i])
            return i;
        // padded to the length of the file the batch found
        if (inPlace && i > 0 && bytes.size() == states[i - 1].size() &&
            bytes.startsWith(states[i]) &&
            bytes.sliced(states[i].size()).count('\n') == bytes.size() - states[i].size())
            return i;
    }
    return -1;
}

struct Figures {
    int kills = 0;         // writers that died of the kill
    int finishedFirst = 0; // writers that were done before the kill came
    int untouched = 0;     // kills that left the file as it was
    int between = 0;       // kills that left some but not all of the run's batches
    int allDone = 0;       // kills that came after the last batch had landed
    int padded = 0;        // kills between the in-place write and the cut
    int tempLeft = 0;      // kills that left a temporary file, removed by the next run
    int refused = 0;       // batches refused in place, of those the kills fell among
    int batches = 0;
};

Figures torture(Runner &runner, int kills, QRandomGenerator &random)
{
    // How long the writes of one killed run take, from "R" to the end: the median of
    // a few unkilled runs.
    QList<qint64> times;
    int round = 0;
    for (int i = 0; i < 5; ++i, round += Rounds) {
        const States states =
            statesAfter(readAll(runner.file()), round, Rounds, runner.inPlaceWay());
        QElapsedTimer timer;
        const pid_t child = runner.start(round, Rounds);
        timer.start();
        const int status = runner.wait(child);
        if (status != states.status())
            fail("an unkilled writer ended wrongly", QByteArray::number(status));
        if (readAll(runner.file()) != states.files.last())
            fail("an unkilled writer wrote the wrong file", readAll(runner.file()));
        times << timer.nsecsElapsed() / 1000;
    }
    std::sort(times.begin(), times.end());
    const qint64 window = times[times.size() / 2];
    const ino_t inode = fileInode(runner.file());

    Figures figures;
    // Kills that come after the writer has ended do not count; on a machine so busy
    // that nearly all do, stop after a while rather than run forever.
    for (int attempt = 0; figures.kills < kills && attempt < 20 * kills; ++attempt) {
        const QByteArray before = readAll(runner.file());
        const States predicted = statesAfter(before, round, Rounds, runner.inPlaceWay());
        const QList<QByteArray> &states = predicted.files;
        const pid_t child = runner.start(round, Rounds);
        const qint64 delay = random.bounded(window + 1);
        struct timespec pause = {time_t(delay / 1000000), long(delay % 1000000) * 1000};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        const int status = runner.wait(child);
        round += Rounds;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++figures.kills;
            figures.refused += predicted.refused;
            figures.batches += int(states.size()) - 1;
        } else if (status == predicted.status()) {
            ++figures.finishedFirst;
        } else {
            fail("the writer failed", QByteArray::number(status));
        }

        const QByteArray after = readAll(runner.file());
        const int state = matchState(states, after, runner.inPlaceWay());
        if (state < 0)
            fail("a kill left a file that is neither the old nor a new one", after);
        if (after != states[state])
            ++figures.padded;
        if (WIFSIGNALED(status)) {
            if (state == 0)
                ++figures.untouched;
            else if (state == states.size() - 1)
                ++figures.allDone;
            else
                ++figures.between;
        }
        if (folderNames(runner.dir()).size() > 1)
            ++figures.tempLeft;

        // The next run starts from what the kill left, and finishes.
        const States next = statesAfter(after, round, 1, runner.inPlaceWay());
        const int status2 = runner.wait(runner.start(round, 1));
        round += 1;
        if (status2 != next.status())
            fail("the run after a kill ended wrongly", QByteArray::number(status2));
        if (readAll(runner.file()) != next.files.last())
            fail("the run after a kill wrote the wrong file", readAll(runner.file()));
        if (runner.inPlaceWay() && fileInode(runner.file()) != inode)
            fail("the in-place way replaced the file");
        if (folderNames(runner.dir()) != QStringList{"TAMZO.CFG"})
            fail("files are left after the next run", folderNames(runner.dir()).join(' ').toUtf8());
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kill_test <ini_writer> <kills per way> [seed]\n");
        return 64;
    }
    const int kills = std::atoi(argv[2]);
    const quint32 seed =
        argc > 3 ? quint32(std::strtoul(argv[3], nullptr, 10)) : quint32(std::time(nullptr));
    QRandomGenerator random(seed);

    QByteArray rootName = QFile::encodeName(QDir::tempPath()) + "/tamzo-kill-XXXXXX";
    if (!::mkdtemp(rootName.data()))
        fail("mkdtemp");
    ::chmod(rootName.constData(), 0755);
    // The writer runs from a folder of its own that any user may read.
    const QByteArray writer = rootName + "/ini_writer";
    if (!QFile::copy(QFile::decodeName(argv[1]), QFile::decodeName(writer)))
        fail("cannot copy the writer", argv[1]);
    ::chmod(writer.constData(), 0755);

    std::printf("seed %u, %d kills per way\n", seed, kills);
    // Each way with a small file, and with one of four pages whose [Tamzo] section
    // starts 60 bytes before the end of the third, so its keys lie on both sides of a
    // page boundary.
    const qsizetype across = 3 * Page - 60;
    for (const Way way : {Way{"replace", false, 0}, Way{"in place", true, 0},
                          Way{"replace, across pages", false, across},
                          Way{"in place, across pages", true, across}}) {
        Runner runner(writer, rootName, way);
        const Figures f = torture(runner, kills, random);
        std::printf("%s: %d kills (and %d writers done before their kill); the kill left "
                    "the file untouched %d, between batches %d, after all batches %d; padded "
                    "in place %d; temporary file left %d, removed by the next run; batches "
                    "refused %d of %d; old-or-new held after every kill\n",
                    way.name, f.kills, f.finishedFirst, f.untouched, f.between, f.allDone, f.padded,
                    f.tempLeft, f.refused, f.batches);
    }
    QDir(QFile::decodeName(rootName)).removeRecursively();
    return 0;
}
