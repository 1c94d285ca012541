#include "IniFile.h"

#include "Error.h"
#include "Numbers.h"

#include <QFileInfo>

std::optional<QString> iniFindString(const QString &path, const QString &section,
                                     const QString &key)
{
    QByteArray data;
    if (readWholeFile(path, data) != FileRead::Ok)
        return std::nullopt;
    return iniTextFind(data, section, key);
}

QString iniReadString(const QString &path, const QString &section, const QString &key)
{
    return iniFindString(path, section, key).value_or(QString());
}

bool iniWriteStrings(const QString &path, const QList<IniEntry> &entries, const QString &startFrom)
{
    return rewriteFile(
        path,
        [&entries](QByteArray &text) {
            for (const IniEntry &entry : entries)
                if (!iniTextWrite(text, entry.section, entry.key, entry.value))
                    return false;
            return true;
        },
        startFrom);
}

bool iniWriteString(const QString &path, const QString &section, const QString &key,
                    const QString &value)
{
    return iniWriteStrings(path, {{section, key, value}});
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    return iniFindString(m_place.readPath(), section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int value = 0;
    return parseIniInteger(iniReadString(m_place.readPath(), section, key), value) ? value
                                                                                   : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_pending.append({section, key, value});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::UpdateFile()
{
    const QList<IniEntry> entries = std::exchange(m_pending, {});
    if (entries.isEmpty())
        return;
    const QString path = m_place.prepareWrite();
    if (!iniWriteStrings(path, entries, m_place.startingPoint(path)))
        throw Error(QStringLiteral("Unable to write to %1")
                        .arg(QFileInfo(path).absoluteFilePath())
                        .toStdString());
}
