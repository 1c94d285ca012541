// Which session bus the program talks to: the one the session names, never one that
// libdbus would start of its own (autolaunch).
#include "SessionBus.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestSessionBus : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    QString m_socketPath;
    int m_socket = -1;

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // A listening socket where the user's bus would be.
        m_socketPath = m_runtime.filePath(QStringLiteral("with-bus/bus"));
        QVERIFY(QDir().mkpath(m_runtime.filePath(QStringLiteral("with-bus"))));
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(m_socket >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_socketPath);
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        qstrcpy(address.sun_path, path.constData());
        QCOMPARE(::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // A plain file by that name is not a bus.
        QVERIFY(QDir().mkpath(m_runtime.filePath(QStringLiteral("with-file"))));
        QFile file(m_runtime.filePath(QStringLiteral("with-file/bus")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void cleanupTestCase()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }

    void address_data()
    {
        QTest::addColumn<QByteArray>("named"); // DBUS_SESSION_BUS_ADDRESS; null: unset
        QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR below the test's folder
        QTest::addColumn<QString>("expected"); // "socket": the socket's address

        const QString none;
        QTest::newRow("named, kept") << QByteArray("unix:path=/run/user/1000/bus") << "with-bus"
                                     << "unix:path=/run/user/1000/bus";
        QTest::newRow("named abstract, kept") << QByteArray("unix:abstract=/tmp/dbus-x,guid=1")
                                              << none << "unix:abstract=/tmp/dbus-x,guid=1";
        QTest::newRow("unset, the user's socket") << QByteArray() << "with-bus"
                                                  << "socket";
        QTest::newRow("empty, the user's socket") << QByteArray("") << "with-bus"
                                                  << "socket";
        QTest::newRow("unset, a file, not a socket") << QByteArray() << "with-file"
                                                     << "disabled:";
        QTest::newRow("unset, no socket") << QByteArray() << ""
                                          << "disabled:";
        QTest::newRow("empty, no runtime folder") << QByteArray("") << none << "disabled:";
        QTest::newRow("unset, no runtime folder") << QByteArray() << none << "disabled:";
    }

    void address()
    {
        QFETCH(QByteArray, named);
        QFETCH(QString, runtime);
        QFETCH(QString, expected);
        if (named.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", named);
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.filePath(runtime)));
        if (expected == QLatin1String("socket"))
            expected = QStringLiteral("unix:path=") + m_socketPath;
        keepSessionBusFromAutolaunch();
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), expected);
    }

    // What the program then connects to: nothing at all where there is no bus, and
    // nothing started to make one.
    void noBusConnectsNowhere()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
        keepSessionBusFromAutolaunch();
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_SessionBus.moc"
