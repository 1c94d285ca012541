#pragma once
// The number rules of the program's fields and settings. The decimal rule, which the
// spin edit and the settings file share: leading spaces, one optional sign, then digits
// to the very end, within 32 bits.

#include <QString>
#include <QStringView>

bool parseDecimal(QStringView text, int &value);

// The settings file's integers: "0x"/"0X" before more text stands for "$"; leading
// spaces are skipped; "$" and 1..8 significant hexadecimal digits give a 32-bit pattern
// read as signed, or the decimal rule applies. The whole text must be used. False, with
// value untouched, when the text does not parse.
bool parseIniInteger(const QString &text, int &value);
