#include "EndingSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <unistd.h>

namespace
{
int wakeRead = -1;
int wakeWrite = -1;
// The same wake-up for the watchdog, which owes nothing to the event loop.
int watchRead = -1;
int watchWrite = -1;

void onEndingSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost when this one is dropped.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    [[maybe_unused]] const ssize_t told = ::write(watchWrite, &byte, 1);
    errno = saved;
}
} // namespace

void catchEndingSignals()
{
    if (wakeRead >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    int watch[2];
    if (::pipe2(watch, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
    watchRead = watch[0];
    watchWrite = watch[1];

    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction inherited = {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int endingSignalFd()
{
    return wakeRead;
}

int endingSignalWatchFd()
{
    return watchRead;
}

void drainEndingSignals()
{
    char bytes[64];
    while (wakeRead >= 0 && ::read(wakeRead, bytes, sizeof bytes) > 0) {
    }
}

bool endingSignalWaiting()
{
    pollfd pipe = {wakeRead, POLLIN, 0};
    return wakeRead >= 0 && ::poll(&pipe, 1, 0) > 0 && (pipe.revents & POLLIN);
}
