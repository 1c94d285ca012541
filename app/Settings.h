#pragma once
// The settings file: TAMZO.CFG beside the executable, one section "Tamzo". The
// strip stores its place there, the settings dialog the target and the switch. Where the
// user may not write beside the program, the user's own copy takes its place
// (SettingsPlace.h).

#include "IniFile.h"
#include "SettingsPlace.h"

#include <QString>

inline const QString SettingsSection = QStringLiteral("Tamzo");
inline const QString SettingsFileName = QStringLiteral("TAMZO.CFG");

// "TAMZO.CFG" in the folder of the running executable, whatever the working directory.
QString settingsFilePath();
// The settings file as every read and write of the program takes it: the services'
// settings file (Services.h), or this user's copy of it.
SettingsPlace settingsFile();
// A window's settings written as one batch: each entry in its order, then one replacement
// of the file, which throws as TIniFile::UpdateFile() does. The exit and its watchdog
// both write through this, so they write the same bytes.
void writeSettings(const SettingsPlace &place, const QList<IniEntry> &entries);
