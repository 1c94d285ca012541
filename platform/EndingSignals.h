#pragma once
// Catching the signals that end a run (SIGTERM, SIGHUP, SIGINT) from the first moment
// of the process, long before there is an event loop to act on them. A handler may do
// little more than write(), so each signal only leaves a byte in a pipe; whoever owns the
// event loop watches the pipe's read end and ends the run in its own time. A signal
// that comes before anyone watches waits in the pipe.

// First thing in main(). A signal ignored at start stays ignored: started with nohup,
// or in the background of a shell, the program outlives its terminal as asked.
void catchEndingSignals();

// The pipe's read end, readable once a signal has come; -1 when the pipe could not be
// made (the signals then keep their default action).
int endingSignalFd();

// A second pipe that every such signal writes to, for a watcher of its own (a thread
// that ends the run when the event loop cannot); -1 when the pipes could not be made.
int endingSignalWatchFd();

// Empties the pipe; each wake-up may stand for several signals.
void drainEndingSignals();

// True while a signal waits in the pipe.
bool endingSignalWaiting();
