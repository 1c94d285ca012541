#include "Application.h"
#include "Colors.h"
#include "F_Tamzo.h"
#include "Forms.h"

#include <QIcon>
#include <csignal>

int main(int argc, char **argv)
{
    std::signal(SIGXFSZ, SIG_IGN); // past a file-size limit a write fails, as on a full disk
    applyPlatformDefaults();
    TApplication app(argc, argv);
    // The application title. Not Qt's display name, which it would append to
    // every window caption.
    QApplication::setApplicationName(QStringLiteral("Tamzo"));
    installClassicPalette();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/tamzo.xpm")));

    createForms();
    Form_Tamzo->show();
    const int status = app.exec();
    destroyForms();
    return status;
}
