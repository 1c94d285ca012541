#pragma once
// The command line, read before the application object exists: --help and --version
// answer with no display at all, and Qt's own options pass through to Qt. And what the
// terminal is told when there is no display to start on. It answers in English whatever
// the user's language, as the manual page it points to does: no translation is loaded
// yet.

class QString;

// Prints the help or the version, or a complaint about an argument the program does not
// know, and returns the exit status to end with (0, or 2 for a wrong argument). Returns
// -1 when the program should start as usual.
int handleCommandLine(int argc, const char *const *argv);

// Says on stderr, in one line, that no display could be reached and what was `tried`;
// returns the exit status to end with (1).
int tellNoDisplay(const char *argv0, const QString &tried);
