#include "SessionBus.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// libdbus knows no such transport: a connection fails at once, with nothing started.
constexpr char NoBus[] = "disabled:";
} // namespace

QString userBusAddress()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    // The checks libdbus makes before it takes the socket.
    const QString socket = runtime + QLatin1String("/bus");
    struct stat info;
    if (::stat(QFile::encodeName(socket).constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::getuid())
        return {};
    return QLatin1String("unix:path=") + socket;
}

void keepSessionBusFromAutolaunch()
{
    // libdbus takes an empty variable for an unset one.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString address = userBusAddress();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.isEmpty() ? QByteArray(NoBus) : address.toUtf8());
}
