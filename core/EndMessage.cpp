#include "EndMessage.h"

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

// A span in the largest whole unit that keeps it at two or more, so that it never
// needs the singular.
QString spanInWords(qint64 msecs)
{
    const qint64 seconds = msecs / 1000;
    if (seconds < 2 * 60)
        return QStringLiteral("%1 seconds").arg(seconds);
    if (seconds < 2 * 3600)
        return QStringLiteral("%1 minutes").arg(seconds / 60);
    if (seconds < 2 * 86400)
        return QStringLiteral("%1 hours").arg(seconds / 3600);
    return QStringLiteral("%1 days").arg(seconds / 86400);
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
    message.summary = QStringLiteral("The countdown has ended");
    if (msecsLate <= 0)
        message.body = QStringLiteral("%1 has come.").arg(moment);
    else
        message.body =
            QStringLiteral("%1 came %2 before this message.").arg(moment, spanInWords(msecsLate));
    return message;
}
