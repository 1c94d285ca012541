#include "EndMessage.h"

#include "TimeWords.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace
{
// The locale's full time format without the zone's name: the target is a wall-clock
// reading of this machine's zone, and the zone's name only lengthens the line.
QString timeWithSeconds(const QLocale &locale)
{
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

// A span in the largest whole unit that keeps it at two or more: "119 seconds" rather
// than "1 minute", which would say less.
QString spanInWords(qint64 msecs)
{
    const qint64 seconds = msecs / 1000;
    if (seconds < 2 * 60)
        return countInWords(seconds, TimeUnit::Second);
    if (seconds < 2 * 3600)
        return countInWords(seconds / 60, TimeUnit::Minute);
    if (seconds < 2 * 86400)
        return countInWords(seconds / 3600, TimeUnit::Hour);
    return countInWords(seconds / 86400, TimeUnit::Day);
}
} // namespace

QString momentInWords(TDateTime target, const QLocale &locale)
{
    const DateTimeParts parts = decodeDateTime(target);
    const QDate date(parts.year, parts.month, parts.day);
    const QTime time(parts.hour, parts.minute, parts.second);
    return locale.toString(date, QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(time, timeWithSeconds(locale));
}

EndMessage endMessage(TDateTime target, qint64 msecsLate, const QLocale &locale)
{
    const QString moment = momentInWords(target, locale);
    EndMessage message;
    message.summary = QCoreApplication::translate("EndMessage", "The countdown has ended");
    if (msecsLate <= 0)
        message.body = QCoreApplication::translate("EndMessage", "%1 has come.").arg(moment);
    else
        message.body = QCoreApplication::translate("EndMessage", "%1 came %2 before this message.")
                           .arg(moment, spanInWords(msecsLate));
    return message;
}
