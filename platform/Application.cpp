#include "Application.h"

#include "BusHandshake.h"
#include "SessionBus.h"

#include <QMessageBox>

void showErrorBox(const QString &message)
{
    QString text = message;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok);
    box.exec();
}

void handleException(const std::exception &e)
{
    showErrorBox(QString::fromUtf8(e.what()));
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        handleException(e);
    }
    return false;
}

namespace
{
void setDefault(const char *name, const QByteArray &value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}
} // namespace

void applyPlatformDefaults()
{
    // Qt must not scale windows by itself: the layouts are pixels at every resolution.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);

    // A 120 x 36 strip gains nothing from shared-memory images, and each paint through
    // them costs a round trip to the X server and an extra wake-up.
    setDefault("QT_XCB_NO_MITSHM", "1");
    // Qt's plain Unix event loop: the GLib one wakes more and costs more per tick, and
    // nothing here needs GLib sources.
    setDefault("QT_NO_GLIB", "1");
    // Under Wayland a client can neither place its windows nor keep them on top, and
    // the strip does both: take XWayland where there is one, Wayland only without it.
    setDefault("QT_QPA_PLATFORM", "xcb;wayland");
    // No bus daemon of our own where the session has no bus.
    keepSessionBusFromAutolaunch();
    // Nor one that does not answer: Qt would wait on it for good.
    dropSilentSessionBus();
}
