#include "Application.h"
#include "Colors.h"
#include "Endings.h"
#include "F_Tamzo.h"
#include "Forms.h"

#include <QIcon>

int main(int argc, char **argv)
{
    applyPlatformDefaults();
    TApplication app(argc, argv);
    // The application title. Not Qt's display name, which it would append to
    // every window caption.
    QApplication::setApplicationName(QStringLiteral("Tamzo"));
    installClassicPalette();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/tamzo.xpm")));

    createForms();
    installEndings();
    Form_Tamzo->show();
    const int status = app.exec();
    destroyForms();
    return status;
}
