// The session bus's moment to answer before Qt starts: a live bus answers, a bus that
// accepts and never answers is silent (and replaced by no bus), a socket nobody serves
// is unreachable.
#include "BusHandshake.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_DECLARE_METATYPE(BusAnswer)

namespace
{
// A socket that takes connections (the kernel's backlog does) and never reads them: a
// bus whose daemon is stopped.
int silentSocket(const QByteArray &name, bool abstract)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    memcpy(address.sun_path + offset, name.constData(), size_t(name.size()));
    const socklen_t length =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(name.size()) + !abstract);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(fd, 8) != 0)
        qFatal("no listening socket");
    return fd;
}
} // namespace

class TestBusHandshake : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_live;
    QByteArray m_silent;
    QByteArray m_silentAbstract;
    QList<int> m_sockets;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted())
            QSKIP("no dbus-daemon");
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 30'000);
        m_live = m_daemon.readLine().trimmed();
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("stopped-bus")));
        m_sockets << silentSocket(path, false);
        m_silent = "unix:path=" + path;
        const QByteArray abstract = "tamzo-test-stopped-bus-" + QByteArray::number(::getpid());
        m_sockets << silentSocket(abstract, true);
        m_silentAbstract = "unix:abstract=" + abstract + ",guid=0123";
    }

    void cleanupTestCase()
    {
        for (const int fd : m_sockets)
            ::close(fd);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void answer_data()
    {
        QTest::addColumn<QByteArray>("address"); // @LIVE@, @SILENT@, @ABSTRACT@ or as is
        QTest::addColumn<BusAnswer>("expected");
        QTest::newRow("a live bus") << QByteArray("@LIVE@") << BusAnswer::Answered;
        QTest::newRow("a stopped bus") << QByteArray("@SILENT@") << BusAnswer::Silent;
        QTest::newRow("a stopped bus, abstract") << QByteArray("@ABSTRACT@") << BusAnswer::Silent;
        QTest::newRow("a stopped bus, then a live one: the first counts")
            << QByteArray("@SILENT@;@LIVE@") << BusAnswer::Silent;
        QTest::newRow("a socket nobody serves")
            << QByteArray("unix:path=/nonexistent/bus") << BusAnswer::Unreachable;
        QTest::newRow("no bus at all: left to libdbus")
            << QByteArray("disabled:") << BusAnswer::Answered;
        QTest::newRow("not a Unix socket: left to libdbus")
            << QByteArray("tcp:host=localhost,port=1") << BusAnswer::Answered;
    }
    void answer()
    {
        QFETCH(QByteArray, address);
        QFETCH(BusAnswer, expected);
        address.replace("@LIVE@", m_live)
            .replace("@SILENT@", m_silent)
            .replace("@ABSTRACT@", m_silentAbstract);
        QCOMPARE(askSessionBus(address), expected);
    }

    void aSilentBusIsDroppedForTheRun()
    {
        // (the bus named, what the program goes on with)
        const QList<QPair<QByteArray, QByteArray>> cases = {
            {m_live, m_live},
            {m_silent, "disabled:"},
            {m_silentAbstract, "disabled:"},
            {"unix:path=/nonexistent/bus", "unix:path=/nonexistent/bus"},
        };
        for (const auto &[named, kept] : cases) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", named);
            dropSilentSessionBus();
            QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), kept);
        }
    }
};

QTEST_GUILESS_MAIN(TestBusHandshake)
#include "tst_BusHandshake.moc"
