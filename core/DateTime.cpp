#include "DateTime.h"
#include "Services.h"

#include <QTimeZone>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <sys/stat.h>

namespace
{
// Day 0 of a date-time value, 30 December 1899, as a Julian day.
constexpr qint64 DayZeroJulianDay = 2415019;

constexpr int MonthDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                  {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
} // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return MonthDays[isLeapYear(year) ? 1 : 0][month];
}

bool tryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return false;
    result = double(QDate(year, month, day).toJulianDay() - DayZeroJulianDay);
    return true;
}

bool tryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return false;
    const qint64 ms = hour * 3'600'000LL + minute * 60'000LL + second * 1000LL + msec;
    result = double(ms) / double(MSecsPerDay);
    return true;
}

DateTimeParts decodeDateTime(TDateTime value)
{
    // Round to the millisecond first so 23:59:59.9999 does not decode as 24:00.
    const qint64 totalMs = qint64(std::llround(value * double(MSecsPerDay)));
    // The day is the whole part below the value, the time what lies above it, so a
    // date plus a time of day decodes to that date and time before 1899 as well.
    qint64 day = totalMs / MSecsPerDay;
    qint64 msOfDay = totalMs % MSecsPerDay;
    if (msOfDay < 0) {
        --day;
        msOfDay += MSecsPerDay;
    }
    DateTimeParts p;
    const QDate date = QDate::fromJulianDay(DayZeroJulianDay + day);
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.hour = int(msOfDay / 3'600'000);
    p.minute = int(msOfDay / 60'000 % 60);
    p.second = int(msOfDay / 1000 % 60);
    p.msec = int(msOfDay % 1000);
    return p;
}

TDateTime encodeDateTime(const DateTimeParts &p)
{
    TDateTime date = 0, time = 0;
    tryEncodeDate(p.year, p.month, p.day, date);
    tryEncodeTime(p.hour, p.minute, p.second, p.msec, time);
    return date + time;
}

namespace
{
// The local zone's offset from UTC at an instant, in seconds, as the C library has it.
std::optional<qint64> localOffsetAt(qint64 msecs)
{
    const std::time_t t = std::time_t(msecs >= 0 ? msecs / 1000 : -((999 - msecs) / 1000));
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::nullopt;
    return qint64(tm.tm_gmtoff);
}

// The earliest instant whose local reading is `reading` (the reading's fields counted
// as if they were UTC), if any. A reading in the hour a zone repeats in autumn occurs
// twice: the zone's offsets a day before and a day after give both.
std::optional<qint64> earliestInstantReading(qint64 reading, qint64 known)
{
    std::optional<qint64> earliest;
    const qint64 around[] = {reading - MSecsPerDay, reading + MSecsPerDay, known};
    for (const qint64 at : around) {
        const std::optional<qint64> offset = localOffsetAt(at);
        if (!offset)
            continue;
        const qint64 candidate = reading - *offset * 1000;
        if (localOffsetAt(candidate) == offset && (!earliest || candidate < *earliest))
            earliest = candidate;
    }
    return earliest;
}
} // namespace

qint64 localReadingToMSecs(TDateTime value)
{
    const DateTimeParts p = decodeDateTime(value);
    // A date and a time alone are a local reading.
    const QDateTime local(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
    if (local.isValid()) {
        // A reading that occurs twice means the first of its moments.
        const qint64 reading = QDateTime(local.date(), local.time(), QTimeZone::utc()).toMSecsSinceEpoch();
        return earliestInstantReading(reading, local.toMSecsSinceEpoch())
            .value_or(local.toMSecsSinceEpoch());
    }
    // Qt before 6.7 calls a reading in a spring-forward gap invalid (later releases map
    // it forward above); the C library maps it forward by the gap, as the zone's rules
    // have it.
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t != std::time_t(-1))
        return qint64(t) * 1000 + p.msec;
    // Outside what the zone database covers: take the reading as UTC.
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec),
                     QTimeZone::utc())
        .toMSecsSinceEpoch();
}

QDateTime localNow()
{
    if (const auto &clock = services().clock)
        return clock().toLocalTime();
    return QDateTime::currentDateTime();
}

namespace
{
// What the C library's local time depends on: TZ when it is set (the library reads a
// set TZ once), else the zone file, which it reads again when the file changes.
struct LocalZone {
    char tz[256] = {};
    bool tzSet = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    off_t size = 0;

    // False when the zone cannot be told apart this way (a TZ too long to keep).
    bool read()
    {
        *this = LocalZone();
        if (const char *value = std::getenv("TZ")) {
            if (std::strlen(value) >= sizeof tz)
                return false;
            std::strcpy(tz, value);
            tzSet = true;
            return true;
        }
        struct stat st;
        if (::stat("/etc/localtime", &st) == 0) {
            device = st.st_dev;
            inode = st.st_ino;
            modified = st.st_mtim;
            size = st.st_size;
        }
        return true;
    }
    bool operator==(const LocalZone &o) const
    {
        return tzSet == o.tzSet && std::strcmp(tz, o.tz) == 0 && device == o.device &&
               inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && size == o.size;
    }
};
} // namespace

qint64 localReadingToMSecsCached(TDateTime value)
{
    // One thread asks, the strip's tick; the answer is kept for the next second.
    static bool known = false;
    static TDateTime lastValue = 0;
    static qint64 lastMSecs = 0;
    static LocalZone lastZone;
    LocalZone zone;
    const bool comparable = zone.read();
    if (known && comparable && value == lastValue && zone == lastZone)
        return lastMSecs;
    lastMSecs = localReadingToMSecs(value);
    lastValue = value;
    lastZone = zone;
    known = comparable;
    return lastMSecs;
}

qint64 nowMSecsSinceEpoch()
{
    // The instant alone needs no time zone: the system clock is read as it is.
    const auto &clock = services().clock;
    return clock ? clock().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

TDateTime toDateTime(const QDateTime &local)
{
    const QDateTime l = local.toLocalTime();
    DateTimeParts p;
    p.year = l.date().year();
    p.month = l.date().month();
    p.day = l.date().day();
    p.hour = l.time().hour();
    p.minute = l.time().minute();
    p.second = l.time().second();
    p.msec = l.time().msec();
    return encodeDateTime(p);
}
