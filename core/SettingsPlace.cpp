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

bool writableBeside(const WriteAccess &beside)
{
    return !beside.readOnlyFs && (beside.fileWritable || beside.folderWritable);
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
    if (m_copy.isEmpty())
        return m_beside;
    if (exists(m_copy))
        return m_copy;
    if (writableBeside(m_probe(m_beside)))
        return m_beside;
    makeFolders(QFileInfo(m_copy).path());
    return m_copy;
}

QString SettingsPlace::startingPoint(const QString &path) const
{
    return path == m_copy && path != m_beside ? m_beside : QString();
}
