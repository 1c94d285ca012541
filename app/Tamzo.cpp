#include "Application.h"
#include "Colors.h"
#include "CommandLine.h"
#include "DisplayProbe.h"
#include "EndingSignals.h"
#include "EndingWatchdog.h"
#include "Endings.h"
#include "ExitWriter.h"
#include "F_Tamzo.h"
#include "Forms.h"
#include "LockBudget.h"
#include "Pictures.h"
#include "Services.h"
#include "Settings.h"
#include "Translations.h"
#include "Version.h"

#include <QIcon>
#include <csignal>
#include <cstdlib>

int main(int argc, char **argv)
{
    // --help, --version and wrong arguments end here, before anything needs a display.
    if (const int status = handleCommandLine(argc, argv); status >= 0)
        return status;
    // Before anything else: from here on a signal ends the run through the normal exit.
    catchEndingSignals();
    // And from here on a signal ends it in bounded time, whatever Qt is doing.
    startEndingWatchdog();
    std::signal(SIGXFSZ, SIG_IGN); // past a file-size limit a write fails, as on a full disk
    applyPlatformDefaults();
    // With no display to reach Qt would abort: say what was tried, and end.
    if (const QString tried = unreachableDisplay(argc, argv); !tried.isEmpty())
        return tellNoDisplay(argc > 0 ? argv[0] : nullptr, tried);
    TApplication app(argc, argv);
    // The real clock (the system's, by default), beep and settings file.
    installServices({.clock = {}, .beep = QApplication::beep, .settingsFile = settingsFilePath()});
    // The application title. Not Qt's display name, which it would append to
    // every window caption.
    QApplication::setApplicationName(QStringLiteral("Tamzo"));
    QApplication::setApplicationVersion(QStringLiteral(TAMZO_VERSION));
    // Names the installed menu entry, so that a Wayland desktop finds its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TAMZO_APP_ID));
    installTranslations();
    installClassicPalette();
    QApplication::setWindowIcon(QIcon(loadPicture(":/art/tamzo.xpm")));

    LockBudget start = startLockBudget();
    {
        const LockBudgetScope scope(start);
        createForms();
    }
    if (start.cut()) {
        // A signal, or the display's loss, while the settings were still being read: the
        // user has seen nothing and set nothing, and what was not read must not be
        // written over the file.
        discardForms();
        if (endingSignalWaiting())
            return 0;
        // The display is gone. End as Qt ends a run that loses it: exit(1), with its
        // platform layer left standing, since a broken connection cannot be closed.
        std::exit(1);
    }
    // The settings are read: from now on the run's values may be written over the file.
    exitRace().arm(settingsFile());
    installEndings(Form_Tamzo);
    Form_Tamzo->show();
    const int status = app.exec();
    {
        const LockBudgetScope scope(exitLockBudget());
        destroyForms();
    }
    // What is left of the exit is the watchdog's once it has taken it over.
    if (!exitRace().finish())
        yieldToWatchdog();
    return status;
}
