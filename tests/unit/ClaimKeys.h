#pragma once
// What a watchdog's claim holds, in a line a test can compare.

#include "ExitRace.h"

#include <QString>
#include <QStringList>

// The keys of the batches a claim holds, each batch's keys joined by ",", the batches by
// " ": "Year,OnTop Left,Top".
inline QString keysOf(const ExitRace::Claim &claim)
{
    QStringList batches;
    for (const QList<IniEntry> &batch : claim.batches) {
        QStringList keys;
        for (const IniEntry &entry : batch)
            keys << entry.key;
        batches << keys.join(QLatin1Char(','));
    }
    return batches.join(QLatin1Char(' '));
}
