#include "EndingWatchdog.h"

#include "EndingSignals.h"
#include "ExitWriter.h"
#include "LockBudget.h"
#include "Settings.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// The moment the first ending signal woke the watchdog, in the clock's ticks; 0: none.
std::atomic<Clock::rep> signalAt{0};

void waitForSignal(int fd)
{
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, -1) > 0)
            return;
    }
}

QDeadlineTimer fromSignal(Clock::time_point signal, int ms)
{
    const auto left = signal + std::chrono::milliseconds(ms) - Clock::now();
    return QDeadlineTimer(
        std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
}

void sleepUntil(Clock::time_point when, const std::function<bool()> &enough)
{
    while (!enough() && Clock::now() < when)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A line for a stream nobody may be reading: a pipe that is full, or a terminal held by
// Ctrl-S, would hold a plain write, and with it the exit, for good. The line goes at once
// or is dropped. A pipe or a terminal is written through a descriptor of our own, opened
// non-blocking, so that the flag is not forced on the others that share the stream.
void writeWithoutWaiting(int fd, const std::string &line)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return;
    if (S_ISSOCK(info.st_mode)) {
        while (::send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
               errno == EINTR) {
        }
        return;
    }
    int own = -1;
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        own = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // A pipe with no reader (ENXIO) takes nothing; one that cannot be reopened might
        // block, so it gets nothing either. A terminal that cannot be reopened (another
        // user's) gets the line only when it has room now.
        if (own < 0) {
            pollfd p = {fd, POLLOUT, 0};
            if (S_ISFIFO(info.st_mode) || ::poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT))
                return;
        }
    }
    ssize_t n;
    do
        n = ::write(own >= 0 ? own : fd, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    if (own >= 0)
        ::close(own);
}

[[noreturn]] void takeOver(Clock::time_point signal)
{
    const ExitRace::Claim claim = exitRace().claim(fromSignal(signal, WatchdogWriteEnd));
    writeClaim(claim, fromSignal(signal, WatchdogWriteEnd));
    std::fflush(nullptr);
    ::_exit(SignalEndStatus);
}

void watch(int fd)
{
    waitForSignal(fd);
    const Clock::time_point signal = Clock::now();
    signalAt = signal.time_since_epoch().count();
    // The event loop takes a signal at once when it can; an exit not begun by now will
    // not begin.
    sleepUntil(signal + std::chrono::milliseconds(EarlyTakeover),
               [] { return exitRace().exitBegun(); });
    if (!exitRace().exitBegun())
        takeOver(signal);
    // The exit is under way and bounded; it ends the process itself unless it hangs.
    std::this_thread::sleep_until(signal + std::chrono::milliseconds(FinalTakeover));
    takeOver(signal);
}
} // namespace

void startEndingWatchdog()
{
    const int fd = endingSignalWatchFd();
    if (fd < 0)
        return;
    exitRace(); // made before any other thread can ask
    std::thread(watch, fd).detach();
}

int waitLeftSinceSignal(int ms)
{
    const Clock::rep at = signalAt;
    if (at == 0)
        return ms;
    return int(fromSignal(Clock::time_point(Clock::duration(at)), ms).remainingTime());
}

void writeClaim(const ExitRace::Claim &claim, QDeadlineTimer lockDeadline)
{
    LockBudget budget(lockDeadline);
    const LockBudgetScope scope(budget);
    for (const QList<IniEntry> &batch : claim.batches) {
        if (batch.isEmpty())
            continue; // a strip under Wayland writes no place
        try {
            writeSettings(claim.place, batch);
        } catch (const std::exception &e) {
            tellUnwritten(e);
        }
    }
}

void yieldToWatchdog()
{
    if (!exitRace().claimed())
        return;
    for (;;)
        ::pause();
}

void tellUnwritten(const std::exception &e)
{
    std::string text = e.what();
    if (text.empty() || text.back() != '.')
        text += '.';
    text += '\n';
    writeWithoutWaiting(STDERR_FILENO, text);
}
