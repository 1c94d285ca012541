#pragma once
// The ways a run ends other than the close glyph. A desktop widget mostly ends with
// its session, and every such ending must keep what the user set:
// - SIGTERM, SIGHUP and SIGINT close the open dialogs and the strip, so the run takes
//   the normal exit (windows destroyed in order, settings written, status 0) with no
//   box: a failed write is told on stderr. Where the event loop cannot take the exit,
//   the watchdog (EndingWatchdog.h) ends the run in time;
// - a session manager's request to save writes the settings from the windows, without
//   boxes, and the program goes on; its request to quit ends the run as the signals do;
// - when the process ends without the normal exit (Qt ends it with exit(1) once the
//   connection to the X display is lost), the settings are written from the windows
//   that still exist, without boxes. Qt's Wayland platform ends the process at once
//   when it loses the compositor, leaving nothing to run;
// - a signal during the exit (while one of its error boxes is open, say) closes the
//   box, and the exit goes on without showing any more: nobody is there to answer them.
//
// The signals themselves are caught from the start of main() (EndingSignals.h); this
// acts on them once the loop runs.

#include "ExitWriter.h"
#include "LockBudget.h"

class QWidget;

// Call once the windows exist and before the event loop runs. Closing `strip` ends the
// run.
void installEndings(QWidget *strip);

// True once a signal has begun the exit or come during it: its errors are not shown.
bool exitUnattended();

// Runs a window's destruction handler, which only writes the window's keys; the window
// stays. An error is shown in the standard box when `showError` and the exit is attended.
// An error not shown is told on stderr. The write is the exit's, not the watchdog's: once
// the watchdog has taken the exit over, the caller waits here for the process to end.
void writeWindowSettings(TExitWriter *writer, bool showError);

// Closes the open dialogs and the strip, as the signals do; nothing once the strip is
// gone.
void endRun();

// Writes what the windows still alive hold, in their order, silently, waiting for the
// settings file's lock no longer than `budget` allows. What the session save and the exit
// hook do.
void saveSettingsSilently(LockBudget &budget);

// Whoever else holds the settings file's lock (another program, a copy of ours that is
// stopped or stuck on a failing disk) must not hold up a start, an exit or a session's
// save beyond these, and neither a signal nor the display's loss waits for them.

// The start's reads, all together: about a second, then the file is read unlocked.
LockBudget startLockBudget();
// Every write of the exit, from its first moment: the exit ends within five seconds,
// well inside the time a session manager gives before it kills.
LockBudget &exitLockBudget();
// One save of the session manager's, bounded as the exit is.
LockBudget sessionSaveLockBudget();
