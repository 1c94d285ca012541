#include "DisplayProbe.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace
{
// Runs `connect` with stderr taken into a pipe: libxcb writes an X server's reason for
// refusing a client ("Authorization required, ...") straight there, and it belongs in
// the program's own line. Returns what was written, on one line.
template <typename Connect> QString withStderrTaken(Connect connect)
{
    int pipeFds[2];
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    if (saved < 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (saved >= 0)
            ::close(saved);
        connect();
        return QString();
    }
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[1]);
    connect();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(pipeFds[0]);
    return QString::fromLocal8Bit(said).simplified();
}

// The last value of Qt's option -name (or --name), given as the next argument, as Qt reads
// it; none when it is not given.
std::optional<QByteArray> qtOption(int argc, const char *const *argv, std::string_view name)
{
    std::optional<QByteArray> value;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name)
            value = QByteArray(argv[++i]);
    }
    return value;
}

// Empty when the X server answers; else why not.
QString tryX11(int argc, const char *const *argv)
{
    // Qt's xcb plugin opens -display, or DISPLAY when that is not given or empty.
    const std::optional<QByteArray> option = qtOption(argc, argv, "display");
    const bool fromOption = option && !option->isEmpty();
    const QByteArray name = fromOption ? *option : qgetenv("DISPLAY");
    if (name.isEmpty())
        return QStringLiteral("xcb: DISPLAY is not set");
    const QString named = fromOption
                              ? QStringLiteral("-display %1").arg(QString::fromLocal8Bit(name))
                              : QStringLiteral("DISPLAY=%1").arg(QString::fromLocal8Bit(name));
    int error = 0;
    const QString reason = withStderrTaken([&] {
        xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
        error = xcb_connection_has_error(connection);
        xcb_disconnect(connection);
    });
    switch (error) {
    case 0:
        return QString();
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QStringLiteral("xcb: %1 is not a display name").arg(named);
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QStringLiteral("xcb: %1 names a screen the X server does not have").arg(named);
    default:
        return reason.isEmpty()
                   ? QStringLiteral("xcb: cannot connect to %1").arg(named)
                   : QStringLiteral("xcb: %1 refused the connection: %2").arg(named, reason);
    }
}

// Empty when a compositor listens on the Wayland socket; else why not.
QString tryWayland()
{
    // A socket handed over already open is the compositor's own: nothing to look at.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return QString();
    // As libwayland finds it: WAYLAND_DISPLAY, by default wayland-0, in XDG_RUNTIME_DIR
    // unless it is a path of its own.
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    const QByteArray name = display.isEmpty() ? QByteArray("wayland-0") : display;
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return QStringLiteral("wayland: XDG_RUNTIME_DIR is not set");
        path = runtime + '/' + name;
    }
    const QString named =
        display.isEmpty()
            ? QStringLiteral("%1 (WAYLAND_DISPLAY is not set)").arg(QString::fromLocal8Bit(path))
            : QString::fromLocal8Bit(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    int error = ENAMETOOLONG;
    if (std::size_t(path.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        error = fd < 0 ? errno : 0;
        if (fd >= 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            error = errno;
        if (fd >= 0)
            ::close(fd);
    }
    if (error == 0)
        return QString();
    return QStringLiteral("wayland: cannot connect to %1: %2")
        .arg(named, QString::fromLocal8Bit(std::strerror(error)));
}
} // namespace

QString unreachableDisplay(int argc, const char *const *argv)
{
    // The platforms Qt tries, in order: -platform, else QT_QPA_PLATFORM, else its own
    // default on this system, xcb. Each may carry options after a colon.
    QByteArray platforms = qtOption(argc, argv, "platform").value_or(qgetenv("QT_QPA_PLATFORM"));
    if (platforms.isEmpty())
        platforms = "xcb";
    QStringList tried;
    for (const QByteArray &entry : platforms.split(';')) {
        const qsizetype colon = entry.indexOf(':');
        const QByteArray plugin = (colon < 0 ? entry : entry.first(colon)).trimmed();
        if (plugin.isEmpty())
            continue;
        QString why;
        if (plugin == "xcb")
            why = tryX11(argc, argv);
        else if (plugin.startsWith("wayland"))
            why = tryWayland();
        else
            return QString(); // offscreen, vnc, eglfs...: Qt's to try
        if (why.isEmpty())
            return QString();
        tried << why;
    }
    return tried.join(QStringLiteral("; "));
}
