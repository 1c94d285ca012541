#pragma once
// The settings file: TAMZO.CFG beside the executable, one section "Tamzo". The
// strip stores its place there, the settings dialog the target and the switch.

#include <QString>

inline const QString SettingsSection = QStringLiteral("Tamzo");

// "TAMZO.CFG" in the folder of the running executable, whatever the working directory.
QString settingsFilePath();
// The file the windows read and write: settingsFilePath() unless a test set another.
QString settingsFile();
// Tests keep their files in a folder of their own; an empty path restores the default.
void setSettingsFileForTesting(const QString &path);
