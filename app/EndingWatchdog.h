#pragma once
// A signal ends the run in bounded time whatever Qt is doing. The signal wakes the
// event loop, which takes the normal exit, and a watchdog thread, which needs no GUI:
// - when the event loop has not ended within EarlyTakeover of the signal (blocked in a
//   call to the X server or the bus), the watchdog writes the run's values itself and
//   ends the process;
// - when the exit is under way but not over by FinalTakeover, it writes what the exit
//   has not begun and ends the process;
// - its own waits for the file's lock end by WatchdogWriteEnd.
// Either way the process ends with the status of a normal end by a signal (0), well
// inside the exit's bound of five seconds. Settings not yet read are never written.

#include "ExitRace.h"

constexpr int EarlyTakeover = 1000;
constexpr int FinalTakeover = 4500;
constexpr int WatchdogWriteEnd = 4800;
constexpr int SignalEndStatus = 0;

// Starts the watchdog thread; right after catchEndingSignals(), before Qt starts.
void startEndingWatchdog();

// How long of `ms` is left when counted from the signal that ends the run; `ms` when no
// signal has come. The exit's waits end with the watchdog's bound in mind.
int waitLeftSinceSignal(int ms);

// Writes the batches `claim` holds with the file code the windows use, each failure told
// on stderr; what the watchdog does before it ends the process.
void writeClaim(const ExitRace::Claim &claim, QDeadlineTimer lockDeadline);

// When the watchdog has claimed the exit's writes, the calling thread waits here for the
// process to end; else returns at once.
void yieldToWatchdog();

// One line on stderr for a write the user is not shown: "Unable to write to <path>."
// Written at once or dropped: a stderr nobody reads never holds up an ending.
void tellUnwritten(const std::exception &e);
