#pragma once
// A batch of keys to write, given in a test's table as "Section|Key|Value" rows.

#include "IniFile.h"

#include <QList>
#include <QStringList>

inline QList<IniEntry> entries(const QStringList &rows)
{
    QList<IniEntry> list;
    for (const QString &row : rows) {
        const QStringList parts = row.split('|');
        list.append({parts[0], parts[1], parts[2]});
    }
    return list;
}
