#pragma once
// A writer that may write a file but not the folder it is in, as a user is beside a
// program installed by the administrator: the folder is closed, and a forked child runs
// as `nobody` when the test runs as root (root may write any folder).

#include <QByteArray>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Opens the file to every writer and closes its folder to all but root.
inline void closeFolder(const QByteArray &folder, const QByteArray &file)
{
    ::chmod(file.constData(), 0666);
    ::chmod(folder.constData(), ::geteuid() == 0 ? 0755 : 0555);
}

inline void reopenFolder(const QByteArray &folder)
{
    ::chmod(folder.constData(), 0755);
}

// In a forked child run as root: becomes `nobody`; false when it cannot.
inline bool becomeNobody()
{
    const struct passwd *nobody = ::getpwnam("nobody");
    return nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0;
}

// In a forked child: becomes a user who cannot write `folder`; ends the child with
// status 3 when it cannot change its user, 4 when the folder is still open to it.
inline void becomeFolderless(const QByteArray &folder)
{
    if (::geteuid() == 0 && !becomeNobody())
        ::_exit(3);
    if (::access(folder.constData(), W_OK) == 0)
        ::_exit(4);
}
