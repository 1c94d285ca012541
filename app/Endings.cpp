#include "Endings.h"

#include "Application.h"
#include "DisplayConnection.h"
#include "EndingSignals.h"
#include "EndingWatchdog.h"
#include "Error.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <poll.h>

namespace
{
constexpr int StartLockWait = 1000;
// A second of the five is kept for the writes themselves and the ending of the process.
constexpr int ExitLockWait = 4000;

// A signal waiting to be handled, or the X display hanging up.
QList<LockStop> lockStops()
{
    QList<LockStop> stops;
    if (endingSignalFd() >= 0)
        stops.append({endingSignalFd(), POLLIN});
    if (const int display = displayConnectionFd(); display >= 0)
        stops.append({display, POLLRDHUP});
    return stops;
}

// Set once the event loop has returned: the exit is on its way, and a signal no longer
// needs to start it.
bool loopEnded = false;
// Set by a signal during the exit: nobody is there to answer its error boxes.
bool unattended = false;
// The window whose closing ends the run.
QPointer<QWidget> strip;

// Our dialogs ignore close(), having no close box; hiding a modal window ends its loop,
// and the loops unwind once control gets back to them.
void hideModalWindows()
{
    while (QWidget *modal = QApplication::activeModalWidget()) {
        modal->hide();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
}

void onEndingSignal()
{
    drainEndingSignals();
    // Nobody is there to answer the exit's error boxes.
    unattended = true;
    if (!loopEnded) {
        endRun();
        return;
    }
    // The exit's writes run without a loop of their own; only an error box can be open.
    hideModalWindows();
}

// A quit of the application (the session manager's Die arrives as one) is refused by
// Qt while a modal dialog stays open, and ours ignore close(): end the run our way first.
class QuitFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit)
            endRun();
        return false;
    }
};
} // namespace

void writeWindowSettings(TExitWriter *writer, bool showError)
{
    if (!exitRace().beginWrite(writer->batch())) {
        yieldToWatchdog();
        return;
    }
    std::optional<Error> failure;
    try {
        writer->FormDestroy();
    } catch (const std::exception &e) {
        failure.emplace(e.what());
    }
    // A failed write stays due: a later signal's watchdog tries it again.
    exitRace().endWrite(writer->batch(), !failure);
    if (!failure)
        return;
    if (showError && !exitUnattended())
        handleException(*failure);
    else
        tellUnwritten(*failure);
}

void saveSettingsSilently(LockBudget &budget)
{
    const LockBudgetScope scope(budget);
    // No box: there is no display to show it on, or no one to answer it.
    for (TExitWriter *writer : exitWriters())
        writeWindowSettings(writer, false);
}

LockBudget startLockBudget()
{
    return LockBudget(QDeadlineTimer(StartLockWait), lockStops());
}

LockBudget &exitLockBudget()
{
    // Made at the exit's first wait, so the bound counts from there; never destroyed, so
    // that the save registered with atexit() before it was made still finds it.
    // After a signal the bound counts from the signal, so that the exit is over before
    // the watchdog takes it over.
    static LockBudget *const budget =
        new LockBudget(QDeadlineTimer(waitLeftSinceSignal(ExitLockWait)), lockStops());
    return *budget;
}

LockBudget sessionSaveLockBudget()
{
    return LockBudget(QDeadlineTimer(ExitLockWait), lockStops());
}

void endRun()
{
    if (loopEnded || !strip)
        return;
    hideModalWindows();
    strip->close();
}

bool exitUnattended()
{
    return unattended;
}

void installEndings(QWidget *stripWindow)
{
    strip = stripWindow;
    // A signal that came before there was a loop waits in the pipe and ends the run as
    // soon as the loop starts.
    if (endingSignalFd() >= 0) {
        auto *notifier = new QSocketNotifier(endingSignalFd(), QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, onEndingSignal);
    }

    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
        loopEnded = true;
        exitRace().noteExitBegun();
    });
    qApp->installEventFilter(new QuitFilter(qApp));

    // The session manager saves before it ends the session, and may end it by taking
    // the display away: what is set must be on the disk by then. Qt asks a global save as
    // commitData and a local one as saveState; the settings are both the user's data and the
    // session's state.
    const auto save = [](QSessionManager &) {
        LockBudget budget = sessionSaveLockBudget();
        saveSettingsSilently(budget);
    };
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, save);
    QObject::connect(qApp, &QGuiApplication::saveStateRequest, qApp, save);

    // Runs at every exit. After the normal exit the windows are gone and it does nothing;
    // when the run was cut short (the display connection lost), the windows still exist
    // and hold what the user set. Registered after the windows and everything they use at
    // start, so that the statics this needs are still alive when it runs.
    std::atexit([] { saveSettingsSilently(exitLockBudget()); });
}
