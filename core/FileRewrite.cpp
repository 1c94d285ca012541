#include "FileRewrite.h"

#include "ReplaceByRename.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Follows symbolic links to the file a write has to replace, so that the link stays a
// link. Relative targets are joined to the link's folder without cleaning "..", which
// the kernel resolves correctly also through linked folders. Empty on a loop.
QByteArray resolveLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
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

// For a file the user may write in a folder the user may not: no new file can stand
// beside it, so the old one is changed where it lies. The kernel ends a write for a kill
// only between pages, so one write that stays inside one page changes whole or not at
// all: only the bytes that differ are written, and only when they lie in one page. A
// shorter content is padded with line ends to the old length and the length is cut
// after, so a kill in between leaves the new settings and some empty lines, never an old
// tail. A change that spans pages (a value that grows or shrinks far from the end of a
// large file, say) is refused, as is a write that could stop half-way for want of room,
// before a byte changes.
bool overwriteInPlace(const QByteArray &target, const QByteArray &old, const QByteArray &content)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && info.st_size == old.size();
    QByteArray bytes = content;
    if (bytes.size() < old.size())
        bytes.append(old.size() - bytes.size(), '\n');
    qsizetype first = 0;
    while (first < old.size() && first < bytes.size() && old[first] == bytes[first])
        ++first;
    const qsizetype end = bytes.size(); // never shorter than the old content
    const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    if (ok && end > first && first / page != (end - 1) / page)
        ok = false;

    // The file-size limit would cut the write short (the program ignores SIGXFSZ).
    struct rlimit limit;
    if (ok && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(bytes.size()) > limit.rlim_cur)
        ok = false;
    // Room for a longer content is taken first, so a full disk fails before the write.
    if (ok && bytes.size() > info.st_size &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        ok = false;
    if (ok && end > first) {
        ssize_t n;
        do
            n = ::pwrite(fd, bytes.constData() + first, size_t(end - first), off_t(first));
        while (n < 0 && errno == EINTR);
        ok = n == end - first;
    }
    if (ok)
        ok = ::ftruncate(fd, off_t(content.size())) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Writers of one settings file take turns, from reading it to having written it, so
// two copies ending together cannot interleave their writes. The lock is on the folder:
// it stays the same object while the file is replaced, and exists before the file does.
// Where the folder cannot be opened, the file itself serves, which is enough for the
// in-place rewrite, the only way that then remains.
class WriterLock
{
public:
    WriterLock(const QByteArray &dir, const QByteArray &file)
    {
        m_fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            m_fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
    }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

FileRead readWholeFile(const QString &path, QByteArray &data)
{
    if (path.isEmpty())
        return FileRead::Unusable;
    struct stat info;
    return readFile(QFile::encodeName(path), data, info);
}

bool rewriteFile(const QString &path, const std::function<bool(QByteArray &)> &edit)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    if (target.isEmpty() || target.endsWith('/'))
        return false;
    const QByteArray dir = directoryOf(target);
    const WriterLock lock(dir, target);
    QByteArray data;
    struct stat info;
    const FileRead read = readFile(target, data, info);
    if (read == FileRead::Unusable)
        return false;
    const bool exists = read == FileRead::Ok;
    if (exists && !writableByUser(target, info))
        return false;

    QByteArray content = data;
    if (!edit(content))
        return false;
    // What the reader would refuse must not be written: the file would lock it out.
    if (content.size() > MaxFileSize)
        return false;

    const bool dirWritable = ::access(dir.constData(), W_OK) == 0;
    if (dirWritable)
        removeStaleTempFiles(dir, target.sliced(target.lastIndexOf('/') + 1));
    if (exists && content == data)
        return true;
    if (exists && !dirWritable)
        return overwriteInPlace(target, data, content);
    return replaceFile(target, content, exists ? &info : nullptr);
}
