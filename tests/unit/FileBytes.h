#pragma once
// A file's bytes, written and read whole, for the tests of what the program leaves in
// its files.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// Writes `content` as the whole file, failing the test where it cannot.
inline void writeBytes(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// The whole file; "<unreadable>" where it cannot be read (a file that is not there, say).
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}
