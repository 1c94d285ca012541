// Loaded into the program with LD_PRELOAD, stops it (SIGSTOP) once at a chosen moment of
// its flock() calls, so that a test can act while the program holds a lock or waits
// for one, as a user's Ctrl-Z or a debugger would catch it. STOP_IN_FLOCK picks the
// moment:
//   held-exclusive  just after an exclusive lock on a folder was taken;
//   busy            just after a try found a lock held by another.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>

extern "C" int flock(int fd, int operation)
{
    static int (*real)(int, int);
    static bool stopped = false;
    if (!real)
        real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    const int rc = real(fd, operation);
    const int saved = errno;
    const char *when = getenv("STOP_IN_FLOCK");
    struct stat info;
    if (!stopped && when && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        const bool held = rc == 0 && (operation & LOCK_EX) && strcmp(when, "held-exclusive") == 0;
        const bool busy = rc != 0 && saved == EWOULDBLOCK && strcmp(when, "busy") == 0;
        if (held || busy) {
            stopped = true;
            raise(SIGSTOP);
        }
    }
    errno = saved;
    return rc;
}
