#include "FileRewrite.h"

#include "LockBudget.h"
#include "ReplaceByRename.h"
#include "WriteInPlace.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

// Reads a regular file of at most MaxFileSize bytes. Opening without blocking keeps a
// pipe at the path from hanging us before fstat() tells what it is.
FileRead readFile(const QByteArray &path, QByteArray &data, struct stat &info)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? FileRead::Missing : FileRead::Unusable;
    FileRead result = FileRead::Unusable;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MaxFileSize) {
        // The size may change under us; read to the end, but never past the limit.
        data.resize(qsizetype(info.st_size) + 1);
        qsizetype got = 0;
        result = FileRead::Ok;
        for (;;) {
            if (got == data.size()) {
                if (data.size() > MaxFileSize) {
                    result = FileRead::Unusable;
                    break;
                }
                data.resize(std::min<qsizetype>(data.size() * 2, MaxFileSize + 1));
            }
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = FileRead::Unusable;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        data.truncate(got);
    }
    ::close(fd);
    if (result != FileRead::Ok)
        data.clear();
    return result;
}

// As many links as the kernel itself follows in one path before it gives up (ELOOP).
constexpr int MaxLinkHops = 40;

// The folder part of a path, "." for a bare name.
QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.first(slash);
}

// Follows symbolic links to the file a write has to replace, so that the link stays a
// link. Relative targets are joined to the link's folder without cleaning "..", which
// the kernel resolves correctly also through linked folders. Empty on a loop.
QByteArray resolveLinks(QByteArray path)
{
    for (int hops = 0; hops < MaxLinkHops; ++hops) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char target[PATH_MAX + 1];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n <= 0 || n > PATH_MAX)
            return {};
        const QByteArray link(target, n);
        if (link.startsWith('/'))
            path = link;
        else
            path = path.first(path.lastIndexOf('/') + 1) + link;
    }
    return {};
}

// Root passes every access check; it is held to the owner's write bit instead, so a
// read-only file stays refused whoever runs the program.
bool writableByUser(const QByteArray &path, const struct stat &info)
{
    if (::access(path.constData(), W_OK) != 0)
        return false;
    return ::geteuid() != 0 || (info.st_mode & S_IWUSR) != 0;
}

// Writers of one file take turns, from reading it to having written it, so two copies
// ending together cannot interleave their writes; a reader waits for a write under way.
// The lock is on the folder: it stays the same object while the file is replaced, and
// exists before the file does. Where the folder cannot be opened or locked, the file
// itself is locked, which holds only while it is not replaced: the writer then keeps to
// the in-place way. Where neither can be locked (a file system without flock()),
// writers go on unlocked, as they did before there was a lock. A wait draws on the
// caller's budget (LockBudget.h).
class FileLock
{
public:
    FileLock(const QByteArray &dir, const QByteArray &file, int operation)
    {
        LockBudget *budget = currentLockBudget();
        m_fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        LockWait wait = m_fd >= 0 ? lockWithin(m_fd, operation, budget) : LockWait::Unsupported;
        m_onFolder = wait != LockWait::Unsupported;
        if (wait != LockWait::Acquired)
            release();
        if (wait == LockWait::Unsupported) {
            m_fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            wait = m_fd >= 0 ? lockWithin(m_fd, operation, budget) : LockWait::Unsupported;
            if (wait != LockWait::Acquired)
                release();
        }
        m_missed = wait == LockWait::TimedOut || wait == LockWait::Interrupted;
    }
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // A lock on the file itself, held or missed, is lost when the file is replaced.
    bool onFileOnly() const { return (m_fd >= 0 || m_missed) && !m_onFolder; }
    // Another held the lock until the wait ended.
    bool missed() const { return m_missed; }

private:
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
        m_fd = -1;
    }

    int m_fd = -1;
    bool m_onFolder = false;
    bool m_missed = false;
};

} // namespace

FileRead readWholeFile(const QString &path, QByteArray &data)
{
    if (path.isEmpty())
        return FileRead::Unusable;
    const QByteArray name = QFile::encodeName(path);
    const QByteArray target = resolveLinks(name);
    const FileLock lock(directoryOf(target.isEmpty() ? name : target), name, LOCK_SH);
    struct stat info;
    return readFile(name, data, info);
}

bool rewriteFile(const QString &path, const std::function<bool(QByteArray &)> &edit,
                 const QString &startFrom)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    if (target.isEmpty() || target.endsWith('/'))
        return false;
    const QByteArray dir = directoryOf(target);
    const FileLock lock(dir, target, LOCK_EX);
    QByteArray data;
    struct stat info;
    const FileRead read = readFile(target, data, info);
    if (read == FileRead::Unusable)
        return false;
    const bool exists = read == FileRead::Ok;
    if (exists && !writableByUser(target, info))
        return false;

    QByteArray content = data;
    // Read under this file's lock, so two writers that both find it missing start it
    // one after the other, the second from what the first wrote.
    if (!exists && !startFrom.isEmpty() && readWholeFile(startFrom, content) != FileRead::Ok)
        content.clear();
    if (!edit(content))
        return false;
    // What the reader would refuse must not be written: the file would lock it out.
    if (content.size() > MaxFileSize)
        return false;

    // Without the lock, only a replacement keeps clear of another writer: each window's
    // keys still reach the file whole. The in-place way fails as a failed write does.
    const bool inPlaceAllowed = !lock.missed();
    const bool dirWritable = ::access(dir.constData(), W_OK) == 0;
    const bool unchanged = exists && content == data;
    if (unchanged || (exists && (!dirWritable || lock.onFileOnly()))) {
        const bool written =
            unchanged || (inPlaceAllowed && overwriteInPlace(target, data, content));
        if (dirWritable)
            removeStaleTempFiles(dir, target);
        return written;
    }
    switch (replaceFile(dir, target, content, exists ? &info : nullptr)) {
    case Replaced::Done:
        return true;
    case Replaced::NotRenamed:
        // The file cannot be replaced but may still be written: a mount point of its
        // own (EBUSY, as containers mount single files), say.
        return exists && inPlaceAllowed && overwriteInPlace(target, data, content);
    case Replaced::Failed:
        break;
    }
    return false;
}

WriteAccess writeAccess(const QString &path)
{
    WriteAccess access;
    if (path.isEmpty())
        return access;
    const QByteArray name = QFile::encodeName(path);
    QByteArray target = resolveLinks(name);
    if (target.isEmpty())
        target = name;
    const QByteArray dir = directoryOf(target);
    struct stat info;
    const bool exists = ::stat(target.constData(), &info) == 0;
    access.fileWritable = exists && S_ISREG(info.st_mode) && writableByUser(target, info);
    access.folderWritable = ::access(dir.constData(), W_OK) == 0;
    // The file's own: a container may mount the file alone, read-only, in a folder that
    // takes new files but cannot have this one replaced.
    struct statvfs fs;
    access.readOnlyFs = ::statvfs(exists ? target.constData() : dir.constData(), &fs) == 0 &&
                        (fs.f_flag & ST_RDONLY) != 0;
    return access;
}
