#include "LockBudget.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
thread_local LockBudget *budgetInUse = nullptr;

// Linux has no flock() with a time-out: the lock is tried, and between tries the wait
// sleeps in poll() on the stops, from a millisecond up to this long.
constexpr int LongestNap = 20;

bool tryLock(int fd, int operation, int &error)
{
    int rc;
    while ((rc = ::flock(fd, operation | LOCK_NB)) != 0 && errno == EINTR) {
    }
    error = rc == 0 ? 0 : errno;
    return rc == 0;
}

// True when a stop is ready within `ms` milliseconds.
bool napUntilStop(const QList<LockStop> &stops, int ms)
{
    QList<pollfd> fds;
    for (const LockStop &stop : stops)
        fds.append({stop.fd, short(stop.events), 0});
    const int ready = ::poll(fds.data(), nfds_t(fds.size()), ms);
    if (ready <= 0)
        return false; // the time passed, or a signal woke us: try again
    for (const pollfd &fd : fds)
        if (fd.revents & (fd.events | POLLHUP | POLLERR | POLLNVAL))
            return true;
    return false;
}
} // namespace

LockBudgetScope::LockBudgetScope(LockBudget &budget) : m_previous(budgetInUse)
{
    budgetInUse = &budget;
}

LockBudgetScope::~LockBudgetScope()
{
    budgetInUse = m_previous;
}

LockBudget *currentLockBudget()
{
    return budgetInUse;
}

LockWait lockWithin(int fd, int operation, LockBudget *budget)
{
    int error = 0;
    if (!budget) {
        int rc;
        while ((rc = ::flock(fd, operation)) != 0 && errno == EINTR) {
        }
        return rc == 0 ? LockWait::Acquired : LockWait::Unsupported;
    }
    for (int nap = 1;; nap = std::min(nap * 2, LongestNap)) {
        if (tryLock(fd, operation, error))
            return LockWait::Acquired;
        if (error != EWOULDBLOCK)
            return LockWait::Unsupported;
        if (budget->cut())
            return LockWait::Interrupted;
        // A stop that came as the time ran out still counts: it is looked at first.
        const qint64 left = budget->deadline().remainingTime();
        if (napUntilStop(budget->stops(), left < 0 ? nap : int(std::min<qint64>(nap, left)))) {
            budget->setCut();
            return LockWait::Interrupted;
        }
        if (left == 0)
            return LockWait::TimedOut;
    }
}
