#include "Settings.h"

#include "IniFile.h"

namespace
{
QString &overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString settingsFile()
{
    return overridePath().isEmpty() ? settingsFilePath() : overridePath();
}

void setSettingsFileForTesting(const QString &path)
{
    overridePath() = path;
}
