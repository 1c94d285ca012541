#pragma once
// Counts the files renamed into a folder while it is watched: each replacement of the
// settings file is one. Creations are watched too: inotify merges two like events in a
// row, and each replacement first names its temporary file.

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

class RenameCounter
{
public:
    // Only renames to `name` count when one is given.
    explicit RenameCounter(const QString &folder, const QString &name = QString())
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(QFile::encodeName(name))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~RenameCounter() { ::close(m_fd); }
    RenameCounter(const RenameCounter &) = delete;
    RenameCounter &operator=(const RenameCounter &) = delete;

    // The renames so far.
    int count()
    {
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return m_count;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                if ((event->mask & IN_MOVED_TO) &&
                    (m_name.isEmpty() || (event->len && m_name == event->name)))
                    ++m_count;
                at += ssize_t(sizeof(struct inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    QByteArray m_name;
    int m_count = 0;
};
