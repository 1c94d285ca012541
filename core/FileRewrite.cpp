#include "FileRewrite.h"

#include "FileLock.h"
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
// large file, so that the rest of the file moves, say) is refused, as is a write that
// could stop half-way for want of room, before a byte changes.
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
    // Never shorter than the old content. Where it is no longer, its last bytes may be
    // the old ones; those past the new length are padding already, so they are the line
    // ends a kill before the cut leaves.
    qsizetype end = bytes.size();
    while (end > first && end <= old.size() && old[end - 1] == bytes[end - 1])
        --end;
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

bool rewriteFile(const QString &path, const std::function<bool(QByteArray &)> &edit)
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
    // Without the lock, only a replacement keeps clear of another writer: each window's
    // keys still reach the file whole. The in-place way fails as a failed write does.
    const bool inPlaceAllowed = !lock.missed();
    if (exists && (!dirWritable || lock.onFileOnly()))
        return inPlaceAllowed && overwriteInPlace(target, data, content);
    switch (replaceFile(target, content, exists ? &info : nullptr)) {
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
