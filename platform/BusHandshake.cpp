#include "BusHandshake.h"

#include <QDeadlineTimer>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// libdbus knows no such transport: a connection fails at once, with nothing started.
constexpr char NoBus[] = "disabled:";

// An address's values escape bytes as %XX.
QByteArray unescape(const QByteArray &value)
{
    return QByteArray::fromPercentEncoding(value);
}

// The socket of the first Unix entry: its sockaddr and length; false when there is none.
bool unixSocketOf(const QByteArray &address, sockaddr_un &where, socklen_t &length)
{
    for (const QByteArray &entry : address.split(';')) {
        if (!entry.startsWith("unix:"))
            continue;
        for (const QByteArray &pair : entry.mid(5).split(',')) {
            const bool abstract = pair.startsWith("abstract=");
            if (!abstract && !pair.startsWith("path="))
                continue;
            const QByteArray name = unescape(pair.mid(pair.indexOf('=') + 1));
            const size_t offset = abstract ? 1 : 0;
            if (name.isEmpty() || size_t(name.size()) + offset >= sizeof where.sun_path)
                return false;
            where = {};
            where.sun_family = AF_UNIX;
            std::memcpy(where.sun_path + offset, name.constData(), size_t(name.size()));
            length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(name.size()) +
                               (abstract ? 0 : 1));
            return true;
        }
    }
    return false;
}

// Sends all of `data`, or false once the deadline has passed or the socket failed.
bool sendAll(int fd, const QByteArray &data, const QDeadlineTimer &deadline)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p = {fd, POLLOUT, 0};
        if (::poll(&p, 1, int(deadline.remainingTime())) <= 0 && deadline.hasExpired())
            return false;
    }
    return true;
}

// Reads into `received` until `done` holds, or false at the deadline or the end.
template <typename Done>
bool receiveUntil(int fd, QByteArray &received, const QDeadlineTimer &deadline, Done done)
{
    while (!done(received)) {
        pollfd p = {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (n > 0)
            received.append(buffer, n);
    }
    return true;
}

void align(QByteArray &message, int to)
{
    while (message.size() % to)
        message.append('\0');
}

void appendUint32(QByteArray &message, quint32 value)
{
    align(message, 4);
    message.append(reinterpret_cast<const char *>(&value), 4); // little-endian, as 'l' says
}

// One header field of a string-like type ('s' or 'o').
void appendField(QByteArray &message, char code, char type, const char *value)
{
    align(message, 8);
    message.append(code);
    message.append('\1');
    message.append(type);
    message.append('\0');
    appendUint32(message, quint32(std::strlen(value)));
    message.append(value, qsizetype(std::strlen(value)) + 1);
}

// The bus's Hello: a method call with no body, serial 1.
QByteArray helloMessage()
{
    QByteArray fields;
    // Laid out from offset 16 of the message, so alignment within `fields` is the same.
    appendField(fields, 1, 'o', "/org/freedesktop/DBus");
    appendField(fields, 6, 's', "org.freedesktop.DBus");
    appendField(fields, 2, 's', "org.freedesktop.DBus");
    appendField(fields, 3, 's', "Hello");
    QByteArray message("l\1\0\1", 4);
    appendUint32(message, 0); // body length
    appendUint32(message, 1); // serial
    appendUint32(message, quint32(fields.size()));
    message.append(fields);
    align(message, 8);
    return message;
}
} // namespace

BusAnswer askSessionBus(const QByteArray &address, int waitMs)
{
    sockaddr_un where;
    socklen_t length = 0;
    if (!unixSocketOf(address, where, length))
        return BusAnswer::Answered;
    const QDeadlineTimer deadline(waitMs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return BusAnswer::Unreachable;
    BusAnswer answer = BusAnswer::Silent;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&where), length) != 0 && errno != EINPROGRESS &&
        errno != EAGAIN) {
        answer = BusAnswer::Unreachable;
    } else {
        // EXTERNAL authentication: the user's id, its decimal digits in hex.
        const QByteArray uid = QByteArray::number(::getuid()).toHex();
        QByteArray received;
        const auto line = [](const QByteArray &r) { return r.contains("\r\n"); };
        // A reply, an error or a signal: any whole header of a message is an answer.
        const auto message = [](const QByteArray &r) { return r.size() >= 16; };
        if (sendAll(fd, QByteArray("\0AUTH EXTERNAL ", 15) + uid + "\r\n", deadline) &&
            receiveUntil(fd, received, deadline, line)) {
            if (!received.startsWith("OK ")) {
                answer = BusAnswer::Answered; // it answered; libdbus will hear the refusal
            } else {
                received.clear();
                if (sendAll(fd, QByteArray("BEGIN\r\n") + helloMessage(), deadline) &&
                    receiveUntil(fd, received, deadline, message))
                    answer = BusAnswer::Answered;
            }
        }
    }
    ::close(fd);
    return answer;
}

void dropSilentSessionBus()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty() || askSessionBus(address) != BusAnswer::Silent)
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(NoBus));
    std::fprintf(stderr, "The session bus did not answer within %d ms; going without it.\n",
                 BusAnswerWait);
}
