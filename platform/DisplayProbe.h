#pragma once
// Whether Qt will find a display, asked before the application object exists. Where none
// of its platform plugins can connect, Qt ends the run with qFatal(): an abort and a core
// dump, after a screenful of its plugins' messages. So the program asks first, as those
// plugins will, and can end with one line that says what was tried.

#include <QString>

// Empty when the run may go on: a platform Qt will try reaches its display, or one of them
// is not ours to judge (offscreen, say, which needs none). Else what was tried, each
// platform plugin with why it could not connect. `argv` as main() has it: -platform and
// -display there win over the environment, as they do in Qt.
QString unreachableDisplay(int argc, const char *const *argv);
