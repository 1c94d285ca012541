#include "Settings.h"

#include "Services.h"

#include <QCoreApplication>
#include <QFileInfo>

QString settingsFilePath()
{
    // Up to and including the last separator of the running binary's own path.
    const QString exe = QCoreApplication::applicationFilePath();
    return exe.first(exe.lastIndexOf(QLatin1Char('/')) + 1) + SettingsFileName;
}

SettingsPlace settingsFile()
{
    const QString &installed = services().settingsFile;
    const QString beside = installed.isEmpty() ? settingsFilePath() : installed;
    const QFileInfo file(beside);
    return SettingsPlace(beside, userCopyPath(file.absolutePath(), file.fileName()));
}

void writeSettings(const SettingsPlace &place, const QList<IniEntry> &entries)
{
    TIniFile ini(place);
    for (const IniEntry &entry : entries)
        ini.WriteString(entry.section, entry.key, entry.value);
    ini.UpdateFile();
}
