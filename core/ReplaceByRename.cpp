#include "ReplaceByRename.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// The kernel tells the umask in /proc (Linux 4.7 on). umask() itself can only be read by
// setting it, and Qt runs threads of its own that may create files meanwhile, so that
// is the last resort.
mode_t currentUmask()
{
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *p = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Temporary files are named ".<file>.<6 letters or digits>.tmp" beside the file. The
// writer holds an exclusive flock() on its temporary file from before it has a name
// until it has been renamed over the file, so one that can be locked is left over from a
// killed writer and may go; one that cannot belongs to a copy still writing.
constexpr int TempLetters = 6;
const QByteArray TempSuffix(".tmp");

// How often a free name is drawn before giving up.
constexpr int NameAttempts = 16;

// The name of the file a path ends in.
QByteArray baseName(const QByteArray &path)
{
    return path.sliced(path.lastIndexOf('/') + 1);
}

QByteArray tempPrefix(const QByteArray &base)
{
    return '.' + base + '.';
}

bool isTempName(QByteArrayView name, const QByteArray &base)
{
    const QByteArray prefix = tempPrefix(base);
    if (name.size() != prefix.size() + TempLetters + TempSuffix.size() ||
        !name.startsWith(prefix) || !name.endsWith(TempSuffix))
        return false;
    for (const char c : name.sliced(prefix.size(), TempLetters))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

QByteArray randomLetters()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray letters(TempLetters, Qt::Uninitialized);
    for (char &c : letters)
        c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
    return letters;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// Only our own names, only regular files, and only those whose lock we get; the name is
// checked to still be the locked file, so a name that has just been renamed over the
// settings file is not hit.
void removeStaleTempFiles(const QByteArray &dir, const QByteArray &target)
{
    const QByteArray base = baseName(target);
    DIR *folder = ::opendir(dir.constData());
    if (!folder)
        return;
    const int dirFd = ::dirfd(folder);
    while (const struct dirent *entry = ::readdir(folder)) {
        if (!isTempName(entry->d_name, base))
            continue;
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, named))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

namespace
{

// A locked temporary file beside the target. Unnamed (O_TMPFILE) where the file system
// allows, so a process killed while writing leaves nothing behind; it gets a name only
// once its content is on disk, and keeps its lock until it has been renamed. Whatever is
// still open or named at destruction is cleaned away.
class TempFile
{
public:
    TempFile(const QByteArray &dir, const QByteArray &base) : m_dir(dir), m_base(base) {}
    ~TempFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool openUnnamed()
    {
        m_fd = ::open(m_dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        return m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    // A named file exists a moment before its lock: a cleaner may take it in between.
    // Once locked, a file that lost its name is dropped and another one made.
    bool openNamed()
    {
        for (int attempt = 0; attempt < NameAttempts; ++attempt) {
            QByteArray name = prefix() + QByteArray(TempLetters, 'X') + TempSuffix;
            const int fd = ::mkostemps(name.data(), int(TempSuffix.size()), O_CLOEXEC);
            if (fd < 0)
                return false;
            struct stat opened, named;
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 &&
                ::lstat(name.constData(), &named) == 0 && sameFile(opened, named)) {
                m_fd = fd;
                m_name = name;
                return true;
            }
            ::close(fd);
        }
        return false;
    }
    int fd() const { return m_fd; }

    // Gives an unnamed file its name; linkat() never replaces, so pick a free one.
    bool link()
    {
        if (!m_name.isEmpty())
            return true;
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < NameAttempts; ++attempt) {
            const QByteArray name = prefix() + randomLetters() + TempSuffix;
            int rc =
                ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
            if (rc != 0 && errno != EEXIST)
                rc = ::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
            if (rc == 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    // After the rename the name belongs to the target. The lock is let go only then.
    bool renameTo(const QByteArray &target)
    {
        if (::rename(m_name.constData(), target.constData()) != 0)
            return false;
        m_name.clear();
        const int fd = m_fd;
        m_fd = -1;
        ::close(fd); // the content was already flushed; a late error changes nothing
        return true;
    }

private:
    QByteArray prefix() const { return m_dir + '/' + tempPrefix(m_base); }

    QByteArray m_dir;
    QByteArray m_base;
    QByteArray m_name;
    int m_fd = -1;
};

// Nothing when the file system cannot make an unnamed file.
std::optional<Replaced> replaceWith(const QByteArray &dir, const QByteArray &target,
                                    const QByteArray &content, const struct stat *old, bool unnamed)
{
    TempFile temp(dir, baseName(target));
    if (unnamed) {
        if (!temp.openUnnamed())
            return std::nullopt;
    } else if (!temp.openNamed()) {
        return Replaced::Failed;
    }

    if (old) {
        // Owner where we may (root may), then the mode: chown can clear set-id bits.
        if (::fchown(temp.fd(), old->st_uid, old->st_gid) != 0) {
            // not allowed for an ordinary user on someone else's file; keep ours
        }
        if (::fchmod(temp.fd(), old->st_mode & 07777) != 0)
            return Replaced::Failed;
    } else if (!unnamed) {
        // mkostemps() makes 0600; a new settings file gets what any new file would
        if (::fchmod(temp.fd(), 0666 & ~currentUmask()) != 0)
            return Replaced::Failed;
    }

    if (!writeAll(temp.fd(), content) || ::fsync(temp.fd()) != 0)
        return Replaced::Failed;
    if (!temp.link())
        return unnamed ? std::nullopt : std::optional(Replaced::Failed);
    if (!temp.renameTo(target))
        return Replaced::NotRenamed;

    // Make the rename itself durable; a failure here no longer risks the content.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Replaced::Done;
}

} // namespace

Replaced replaceFile(const QByteArray &dir, const QByteArray &target, const QByteArray &content,
                     const struct stat *old)
{
    removeStaleTempFiles(dir, target);
    for (const bool unnamed : {true, false})
        if (const auto result = replaceWith(dir, target, content, old, unnamed))
            return *result;
    return Replaced::Failed;
}
