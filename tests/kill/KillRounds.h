#pragma once
// What the kill test's writer writes in one round: the two windows' batches, in the
// order and with the keys of the program's exit.

#include "IniFile.h"

#include <QList>

inline QList<QList<IniEntry>> killRoundWindows(int round)
{
    const auto n = [round](int base, int span) { return QString::number(base + round % span); };
    const QString s = QStringLiteral("Tamzo");
    return {
        {{s, "Year", n(2027, 40)},
         {s, "Month", n(1, 12)},
         {s, "Day", n(1, 28)},
         {s, "Hour", n(0, 24)},
         {s, "Min", n(0, 60)},
         {s, "Sec", n(0, 60)},
         {s, "OnTop", n(0, 2)}},
        // A position that grows and shrinks by digits, so the file's length changes.
        {{s, "Left", QString::number(round % 3 == 0 ? -5 : round * 1000 + 1)},
         {s, "Top", n(-7, 1000)}},
    };
}
