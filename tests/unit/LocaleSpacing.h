#pragma once
// Text that the locale data formats, where releases of that data differ in spacing alone:
// an American time reads "2:05:09 PM" with older data (Qt 6.4) and puts a narrow no-break
// space before "PM" in newer data (Qt 6.8). A test accepts either form, never a third.
#include <QString>
#include <QStringList>

inline QStringList eitherSpaceBeforeMeridiem(const QString &plain)
{
    QString narrow = plain;
    narrow.replace(QStringLiteral(" AM"), QStringLiteral("\u202F" "AM"));
    narrow.replace(QStringLiteral(" PM"), QStringLiteral("\u202F" "PM"));
    return {plain, narrow};
}
