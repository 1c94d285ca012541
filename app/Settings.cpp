#include "Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
QString &overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString settingsFilePath()
{
    // Up to and including the last separator of the running binary's own path.
    const QString exe = QCoreApplication::applicationFilePath();
    return exe.first(exe.lastIndexOf(QLatin1Char('/')) + 1) + SettingsFileName;
}

SettingsPlace settingsFile()
{
    const QString beside = overridePath().isEmpty() ? settingsFilePath() : overridePath();
    const QFileInfo file(beside);
    return SettingsPlace(beside, userCopyPath(file.absolutePath(), file.fileName()));
}

void setSettingsFileForTesting(const QString &path)
{
    overridePath() = path;
}
