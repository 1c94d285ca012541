#pragma once
// Every name in a test's folder, hidden ones included: what a write leaves beside the
// settings file (a temporary file it forgot, say) shows here.

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

// Every name under a folder, hidden ones included, relative to it, sorted.
inline QStringList tree(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}
