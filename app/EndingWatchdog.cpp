#include "EndingWatchdog.h"

#include "EndingSignals.h"
#include "F_Asetukset.h"
#include "F_Tamzo.h"
#include "LockBudget.h"
#include "Settings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <poll.h>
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

ExitRace &exitRace()
{
    // Never destroyed: the watchdog may still use it while the process's statics go.
    static ExitRace *const race = new ExitRace;
    return *race;
}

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

bool runBatchOf(const QObject *form, RunBatch &batch)
{
    if (form && form == Form_Asetukset)
        batch = RunBatch::Dialog;
    else if (form && form == Form_Tamzo)
        batch = RunBatch::Strip;
    else
        return false;
    return true;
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
    std::fprintf(stderr, "%s\n", text.c_str());
}
