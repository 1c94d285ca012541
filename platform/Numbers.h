#pragma once
// The decimal number rule that the spin edit and the settings file share: leading
// spaces, one optional sign, then digits to the very end, within 32 bits.

#include <QStringView>

bool parseDecimal(QStringView text, int &value);
