#include "SettingsPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace
{
const QString ProgramFolder = QStringLiteral("tamzo");

bool exists(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// mkdir -p with the mode the XDG rules give a config folder; what already exists stays
// as it is. A failure shows when the file cannot be written.
void makeFolders(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.first(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash < 0)
            return;
    }
}
} // namespace

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + QStringLiteral("/.config"));
    return QString();
}

QString userCopyPath(const QString &folder, const QString &name)
{
    const QString home = configHome();
    if (home.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    // cleanPath keeps one leading slash, and gives "/" for the root folder itself.
    return QDir::cleanPath(home + QLatin1Char('/') + ProgramFolder + QLatin1Char('/') + folder +
                           QLatin1Char('/') + name);
}

Place placeToWrite(bool hasCopy, bool copyExists, const WriteAccess &beside)
{
    if (!hasCopy)
        return Place::Beside;
    if (copyExists || beside.readOnlyFs)
        return Place::UserCopy;
    return beside.fileWritable || beside.folderWritable ? Place::Beside : Place::UserCopy;
}

SettingsPlace::SettingsPlace(const QString &beside, const QString &copy, Probe probe)
    : m_beside(beside), m_copy(copy), m_probe(std::move(probe))
{
}

QString SettingsPlace::readPath() const
{
    return !m_copy.isEmpty() && exists(m_copy) ? m_copy : m_beside;
}

QString SettingsPlace::prepareWrite() const
{
    const bool hasCopy = !m_copy.isEmpty();
    const bool copyExists = hasCopy && exists(m_copy);
    // The file beside is looked at only when the choice depends on it.
    const WriteAccess access = hasCopy && !copyExists ? m_probe(m_beside) : WriteAccess{};
    if (placeToWrite(hasCopy, copyExists, access) == Place::Beside)
        return m_beside;
    if (!copyExists)
        makeFolders(QFileInfo(m_copy).path());
    return m_copy;
}

QString SettingsPlace::startingPoint(const QString &path) const
{
    return path == m_copy && path != m_beside ? m_beside : QString();
}
