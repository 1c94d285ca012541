// Whether Qt will find a display, asked before the application object exists: the
// platforms tried in Qt's order (-platform, QT_QPA_PLATFORM, xcb), the X display
// (-display, DISPLAY) and the Wayland socket (WAYLAND_DISPLAY, XDG_RUNTIME_DIR), and what
// is said of each that cannot be reached. No X server is needed: the one X display here
// refuses, held by the test so that no server can take its number.
#include "DisplayProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const char *const Variables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                 "XDG_RUNTIME_DIR"};

// A Unix socket bound to `path` (a leading '\0' for an abstract name): listening, or not,
// which refuses every connection. -1 where it cannot be bound.
int boundSocket(const QByteArray &path, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || std::size_t(path.size()) >= sizeof address.sun_path) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(path.size()));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        (listening && ::listen(fd, 4) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void setOrUnset(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
} // namespace

class TestDisplayProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    QList<int> m_sockets;
    QByteArray m_refused; // ":N", an X display that refuses
    QList<QByteArray> m_saved;

    QByteArray fill(QByteArray text) const
    {
        return text.replace("%n", m_refused).replace("%r", QFile::encodeName(m_runtime.path()));
    }

private slots:
    void initTestCase()
    {
        for (const char *name : Variables)
            m_saved << (qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        QVERIFY(m_runtime.isValid());
        // In one runtime folder a compositor's socket, and one left behind by a compositor
        // gone: the file is there, nothing listens. In another, the default name alone.
        QVERIFY(QDir(m_runtime.path()).mkpath(QStringLiteral("default")));
        const QByteArray runtime = QFile::encodeName(m_runtime.path());
        for (const auto &[name, listening] :
             {std::pair{"/wl-live", true}, {"/wl-gone", false}, {"/default/wayland-0", true}}) {
            const int fd = boundSocket(runtime + name, listening);
            QVERIFY2(fd >= 0, name);
            if (listening)
                m_sockets << fd;
            else
                ::close(fd);
        }
        // An X display nobody serves: its abstract name held here, unlistened, so that no
        // X server starts on it meanwhile.
        for (int number = 6000; number < 7000 && m_refused.isEmpty(); ++number) {
            const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
            if (QFile::exists(QString::fromLatin1(path)))
                continue;
            const int fd = boundSocket('\0' + path, false);
            if (fd < 0)
                continue;
            m_sockets << fd;
            m_refused = ':' + QByteArray::number(number);
        }
        QVERIFY(!m_refused.isEmpty());
    }

    void cleanupTestCase()
    {
        for (int fd : m_sockets)
            ::close(fd);
        for (int i = 0; i < m_saved.size(); ++i)
            setOrUnset(Variables[i], m_saved[i]);
    }

    void probe_data()
    {
        // Variables null: unset. %n: the refusing X display; %r: the runtime folder.
        QTest::addColumn<QByteArrayList>("args");
        QTest::addColumn<QByteArray>("platform"); // QT_QPA_PLATFORM
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");  // WAYLAND_DISPLAY
        QTest::addColumn<QByteArray>("runtime");  // XDG_RUNTIME_DIR
        QTest::addColumn<QByteArray>("expected"); // empty: the run goes on

        const QByteArrayList none;
        const QByteArray unset, r("%r"), rDefault("%r/default");
        const QByteArray bothRefused("xcb: cannot connect to DISPLAY=%n; wayland: cannot connect "
                                     "to %r/wayland-0 (WAYLAND_DISPLAY is not set): No such file "
                                     "or directory");
        QTest::newRow("the default pair, neither there")
            << none << QByteArray("xcb;wayland") << QByteArray("%n") << unset << r << bothRefused;
        QTest::newRow("no DISPLAY, no runtime folder")
            << none << QByteArray("xcb;wayland") << unset << unset << unset
            << QByteArray("xcb: DISPLAY is not set; wayland: XDG_RUNTIME_DIR is not set");
        QTest::newRow("not a display name")
            << none << QByteArray("xcb") << QByteArray("nowhere") << unset << r
            << QByteArray("xcb: DISPLAY=nowhere is not a display name");
        QTest::newRow("an empty DISPLAY") << none << QByteArray("xcb") << QByteArray("") << unset
                                          << r << QByteArray("xcb: DISPLAY is not set");
        QTest::newRow("an empty QT_QPA_PLATFORM is Qt's default, xcb")
            << none << QByteArray("") << QByteArray("%n") << unset << r
            << QByteArray("xcb: cannot connect to DISPLAY=%n");
        QTest::newRow("-display wins over DISPLAY")
            << QByteArrayList{"-display", "%n"} << QByteArray("xcb") << QByteArray("nowhere")
            << unset << r << QByteArray("xcb: cannot connect to -display %n");
        QTest::newRow("--display too")
            << QByteArrayList{"--display", "%n"} << QByteArray("xcb") << unset << unset << r
            << QByteArray("xcb: cannot connect to -display %n");
        QTest::newRow("offscreen needs no display")
            << none << QByteArray("offscreen") << unset << unset << unset << QByteArray();
        QTest::newRow("a plugin after xcb is Qt's to try")
            << none << QByteArray("xcb;offscreen") << QByteArray("%n") << unset << r
            << QByteArray();
        QTest::newRow("-platform wins over QT_QPA_PLATFORM")
            << QByteArrayList{"-platform", "offscreen"} << QByteArray("xcb") << QByteArray("%n")
            << unset << r << QByteArray();
        QTest::newRow("--platform xcb over an offscreen QT_QPA_PLATFORM")
            << QByteArrayList{"--platform", "xcb"} << QByteArray("offscreen") << QByteArray("%n")
            << unset << r << QByteArray("xcb: cannot connect to DISPLAY=%n");
        QTest::newRow("a compositor on WAYLAND_DISPLAY")
            << none << QByteArray("xcb;wayland") << QByteArray("%n") << QByteArray("wl-live") << r
            << QByteArray();
        QTest::newRow("a compositor on wayland-0 without WAYLAND_DISPLAY")
            << none << QByteArray("xcb;wayland") << QByteArray("%n") << unset << rDefault
            << QByteArray();
        QTest::newRow("a compositor's socket given as a path")
            << none << QByteArray("wayland") << unset << QByteArray("%r/wl-live") << unset
            << QByteArray();
        QTest::newRow("a socket its compositor left")
            << none << QByteArray("wayland-egl") << unset << QByteArray("wl-gone") << r
            << QByteArray("wayland: cannot connect to %r/wl-gone: Connection refused");
        QTest::newRow("options after the plugin's name")
            << none << QByteArray("xcb:foo=1;wayland:bar") << QByteArray("%n")
            << QByteArray("wl-none") << r
            << QByteArray("xcb: cannot connect to DISPLAY=%n; wayland: cannot connect to "
                          "%r/wl-none: No such file or directory");
    }
    void probe()
    {
        QFETCH(QByteArrayList, args);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, runtime);
        QFETCH(QByteArray, expected);
        setOrUnset("QT_QPA_PLATFORM", platform);
        setOrUnset("DISPLAY", display.isNull() ? display : fill(display));
        setOrUnset("WAYLAND_DISPLAY", wayland.isNull() ? wayland : fill(wayland));
        setOrUnset("WAYLAND_SOCKET", QByteArray());
        setOrUnset("XDG_RUNTIME_DIR", runtime.isNull() ? runtime : fill(runtime));
        QByteArrayList filled{"tamzo"};
        for (const QByteArray &arg : args)
            filled << fill(arg);
        QList<const char *> argv;
        for (const QByteArray &arg : filled)
            argv << arg.constData();
        QCOMPARE(unreachableDisplay(int(argv.size()), argv.data()),
                 QString::fromLocal8Bit(fill(expected)));
    }

    // A socket handed over already open (WAYLAND_SOCKET) is the compositor's own.
    void handedSocket()
    {
        setOrUnset("QT_QPA_PLATFORM", "wayland");
        setOrUnset("WAYLAND_DISPLAY", QByteArray());
        setOrUnset("WAYLAND_SOCKET", "3");
        setOrUnset("XDG_RUNTIME_DIR", QByteArray());
        const char *argv[] = {"tamzo"};
        QCOMPARE(unreachableDisplay(1, argv), QString());
    }
};

QTEST_GUILESS_MAIN(TestDisplayProbe)
#include "tst_DisplayProbe.moc"
