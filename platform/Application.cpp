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

bool scalesWindows(const QByteArray &scaleFactor, const QByteArray &screenScaleFactors)
{
    const auto scales = [](const QByteArray &factor) {
        bool ok = false;
        const double value = factor.trimmed().toDouble(&ok);
        return ok && value > 0 && value != 1.0;
    };
    if (scales(scaleFactor))
        return true;
    // "2", "2;1" or "DP-1=2;HDMI-1=1": a factor per screen, in order or by name.
    for (const QByteArray &entry : screenScaleFactors.split(';')) {
        const qsizetype equals = entry.lastIndexOf('=');
        if (scales(equals < 0 ? entry : entry.mid(equals + 1)))
            return true;
    }
    return false;
}

bool userScalesWindows()
{
    return scalesWindows(qgetenv("QT_SCALE_FACTOR"), qgetenv("QT_SCREEN_SCALE_FACTORS"));
}

void applyPlatformDefaults()
{
    // Qt must not scale windows by itself from the screen's resolution: the layouts are
    // pixels at every resolution. A factor the user sets (QT_SCALE_FACTOR,
    // QT_SCREEN_SCALE_FACTORS) is still applied by Qt, exactly as given.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Scaled by the user's factor, the windows are the 96-dpi windows enlarged: the
    // style's measures (check boxes, arrows, frames) are those of 96 dpi, not grown
    // by the screen's resolution once more (QT_SCALE_FACTOR) nor shrunk below it
    // (QT_SCREEN_SCALE_FACTORS divides the resolution Qt reports).
    if (userScalesWindows())
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi);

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
