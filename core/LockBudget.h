#pragma once
// Waiting for an flock() without waiting for ever. Whoever holds a lock may be stopped
// (Ctrl-Z, a debugger) or stuck on a failing disk, so a wait draws on a budget: a
// deadline shared by all the waits of one moment (a start, an exit), and descriptors
// whose readiness cuts the wait short (the pipe a signal writes to, a display connection
// that hangs up). Once a budget is cut short, later waits on it only try the lock.
// Outside a budget a wait lasts until the lock comes, as flock() alone would.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

// A descriptor that ends a wait when poll() reports one of `events` on it, or a hang-up.
struct LockStop {
    int fd;
    short events;
};

class LockBudget
{
public:
    explicit LockBudget(QDeadlineTimer deadline, QList<LockStop> stops = {})
        : m_deadline(deadline), m_stops(std::move(stops))
    {
    }

    QDeadlineTimer deadline() const { return m_deadline; }
    const QList<LockStop> &stops() const { return m_stops; }
    // True once a stop has ended a wait.
    bool cut() const { return m_cut; }
    void setCut() { m_cut = true; }

private:
    QDeadlineTimer m_deadline;
    QList<LockStop> m_stops;
    bool m_cut = false;
};

// Makes `budget` the one the file code of this thread draws on, until the scope ends.
class LockBudgetScope
{
public:
    explicit LockBudgetScope(LockBudget &budget);
    ~LockBudgetScope();
    LockBudgetScope(const LockBudgetScope &) = delete;
    LockBudgetScope &operator=(const LockBudgetScope &) = delete;

private:
    LockBudget *m_previous;
};

// The budget of this thread's waits; null outside every scope.
LockBudget *currentLockBudget();

enum class LockWait {
    Acquired,
    TimedOut,    // still held by another when the deadline passed
    Interrupted, // a stop came, now or in an earlier wait on the budget
    Unsupported, // the descriptor cannot be locked at all
};

// Takes `operation` (LOCK_SH or LOCK_EX) on `fd`. The lock is tried first, so a lock that
// is free is taken even from a spent budget. A null budget waits as long as it takes.
LockWait lockWithin(int fd, int operation, LockBudget *budget);
