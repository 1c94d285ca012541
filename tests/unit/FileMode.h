#pragma once
// A file's permission bits as the system reports them, for the tests of what a rewrite
// keeps.

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The permission bits (07777) of the file a path names, a link followed; -1 when there is
// none.
inline mode_t modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    return info.st_mode & 07777;
}
