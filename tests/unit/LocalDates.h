#pragma once
// Dates and instants for the date and countdown tests, with TZ pinned to
// Europe/Helsinki before anything reads the zone, whoever runs the test.
#include "DateTime.h"

#include <QDateTime>
#include <QtGlobal>
#include <ctime>

[[maybe_unused]] static const bool zonePinned = [] {
    qputenv("TZ", "Europe/Helsinki");
    tzset();
    return true;
}();

// A date's day number; the test ends on a date that does not exist.
inline TDateTime date(int y, int m, int d)
{
    TDateTime v = -1e9;
    if (!tryEncodeDate(y, m, d, v))
        qFatal("bad fixture date");
    return v;
}

// A local wall-clock reading to the second.
inline TDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    TDateTime t = 0;
    tryEncodeTime(h, mi, s, 0, t);
    return date(y, mo, d) + t;
}

// The instant (ms since the epoch) of a local wall-clock reading.
inline qint64 instant(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch();
}
