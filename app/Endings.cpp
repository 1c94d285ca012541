#include "Endings.h"

#include "F_Asetukset.h"
#include "F_Tamzo.h"

#include <QApplication>
#include <QEvent>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The self-pipe: a signal handler may do little more than write(), so it only wakes
// the event loop, which ends the run in its own time.
int wakeRead = -1;
int wakeWrite = -1;
// Set once the event loop has returned: a signal during the exit's writes (or while
// one of its error boxes is open) changes nothing, the exit is on its way.
bool loopEnded = false;

void onEndingSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost when this one is dropped.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

void drainWakeUps()
{
    char bytes[64];
    while (::read(wakeRead, bytes, sizeof bytes) > 0) {
    }
}

template <typename Form> void saveQuietly(Form *form)
{
    if (!form)
        return;
    try {
        // The destruction handler only writes the window's keys; the window stays.
        form->FormDestroy();
    } catch (const std::exception &) {
        // No box: there is no display to show it on, or no one to answer it.
    }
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

// Runs at every exit. After the normal exit the windows are gone and it does nothing;
// when the run was cut short (the display connection lost), the windows still exist and
// hold what the user set.
void saveAtExit()
{
    saveSettingsSilently();
}
} // namespace

void saveSettingsSilently()
{
    // The order of the normal exit: the settings dialog, then the strip.
    saveQuietly(Form_Asetukset);
    saveQuietly(Form_Tamzo);
}

void endRun()
{
    if (loopEnded || !Form_Tamzo)
        return;
    // The dialogs ignore close(), having no close box; hiding a modal dialog ends its
    // loop, and the loops unwind once control gets back to them.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        modal->hide();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    Form_Tamzo->close();
}

void installEndings()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
        auto *notifier = new QSocketNotifier(wakeRead, QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            drainWakeUps();
            endRun();
        });

        struct sigaction action = {};
        action.sa_handler = onEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
            // A signal ignored at start stays ignored: started with nohup, or in the
            // background of a shell, the strip outlives its terminal as asked.
            struct sigaction inherited = {};
            if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
                continue;
            ::sigaction(signal, &action, nullptr);
        }
    }

    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { loopEnded = true; });
    qApp->installEventFilter(new QuitFilter(qApp));

    // The session manager saves before it ends the session, and may end it by taking
    // the display away: what is set must be on the disk by then. Qt asks a global save as
    // commitData and a local one as saveState; the settings are both the user's data and the
    // session's state.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [](QSessionManager &) { saveSettingsSilently(); });
    QObject::connect(qApp, &QGuiApplication::saveStateRequest, qApp,
                     [](QSessionManager &) { saveSettingsSilently(); });

    // Registered after the windows and everything they use at start, so that the statics
    // this needs are still alive when it runs.
    std::atexit(saveAtExit);
}
