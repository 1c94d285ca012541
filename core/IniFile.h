#pragma once
// The INI file service behind the settings file: keys are read one per call and written
// in batches, one replacement of the file per batch, everything else in the file left
// byte for byte as it was. The text rules are IniText's, the ways of reading and
// replacing a file FileRewrite's; a batch of writes is applied to the text in order and
// reaches the file as one rewrite, or not at all.

#include "FileRewrite.h"
#include "IniText.h"
#include "SettingsPlace.h"

#include <QList>
#include <QString>
#include <optional>

struct IniEntry {
    QString section;
    QString key;
    QString value;
};

// The value text of a key; nothing when the file, the section or the key is missing or
// the file cannot be read.
std::optional<QString> iniFindString(const QString &path, const QString &section,
                                     const QString &key);
// The value text of a key, empty when it is missing.
QString iniReadString(const QString &path, const QString &section, const QString &key);
// Sets the keys' value texts in order, creating the file and the sections when needed,
// with one replacement of the file; false when the file could not be written (it is then
// as it was, and none of the keys is written). A missing file starts from the text of
// `startFrom`, where one is given.
bool iniWriteStrings(const QString &path, const QList<IniEntry> &entries,
                     const QString &startFrom = QString());
// A batch of one.
bool iniWriteString(const QString &path, const QString &section, const QString &key,
                    const QString &value);

// An INI file known by its path, or by its place (SettingsPlace.h): then each read and
// each write looks anew for the file it takes. Every read is its own call of the service
// and sees the file as it is on disk. Writes are gathered and reach the file together at
// UpdateFile(), so one window's settings are saved whole or not at all; writes not yet
// committed are not seen by reads and are dropped with the object.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName) : m_place(fileName) {}
    explicit TIniFile(SettingsPlace place) : m_place(std::move(place)) {}

    // The default when the key is missing; an empty value stays empty.
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // The default when the value is missing or does not parse.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer with 0 or 1 as the default; anything but 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // Gathered for UpdateFile().
    void WriteString(const QString &section, const QString &key, const QString &value);
    // Plain decimal, "-" for negative values.
    void WriteInteger(const QString &section, const QString &key, int value);
    // "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);
    // Writes the gathered keys, in the order they were given, with one replacement of the
    // file its place gives now, and forgets them. Throws Error("Unable to write to
    // <full path>"), naming that file, when it could not be written; it is then as it was.
    void UpdateFile();

private:
    SettingsPlace m_place;
    QList<IniEntry> m_pending;
};
