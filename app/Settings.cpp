#include "Settings.h"

#include <QCoreApplication>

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
    return exe.first(exe.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("TAMZO.CFG");
}

QString settingsFile()
{
    return overridePath().isEmpty() ? settingsFilePath() : overridePath();
}

void setSettingsFileForTesting(const QString &path)
{
    overridePath() = path;
}
