#include "WriteInPlace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
