#pragma once
// Date-time values: a double whose whole part counts days since 30 December 1899
// (proleptic Gregorian) and whose fraction is the time of day.

#include <QDateTime>

using TDateTime = double;

constexpr qint64 MSecsPerDay = 86'400'000;

bool isLeapYear(int year);
// 0 when the month is out of 1..12.
int daysInMonth(int year, int month);

// Day number of a date, false when the date does not exist (year 1..9999).
bool tryEncodeDate(int year, int month, int day, TDateTime &result);
// Fraction of a day, false when a field is out of range.
bool tryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);

struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
};
DateTimeParts decodeDateTime(TDateTime value);
TDateTime encodeDateTime(const DateTimeParts &parts); // parts must be valid

// The local wall-clock reading a value stands for, turned into an instant through
// the local time zone's rules (ms since the epoch). A reading that occurs twice (the
// hour repeated when the clocks go back) is its first moment; a reading that falls
// into a spring-forward gap maps where the zone's rules put it.
qint64 localReadingToMSecs(TDateTime value);
// The same, remembering the last answer: asked again for the same reading while the
// local zone is the same (TZ, or else the zone file), it answers without converting.
// A conversion costs the C library a look at the zone file and a heap copy of the
// zone's name, on every tick of the strip.
qint64 localReadingToMSecsCached(TDateTime value);

// The local clock with milliseconds: the services' clock (Services.h).
QDateTime localNow();
// The same clock's instant, ms since the epoch.
qint64 nowMSecsSinceEpoch();

// A local clock reading as a date-time value.
TDateTime toDateTime(const QDateTime &local);
inline TDateTime nowDateTime()
{
    return toDateTime(localNow());
}
