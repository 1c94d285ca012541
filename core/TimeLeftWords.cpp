#include "TimeLeftWords.h"

#include "EndMessage.h"
#include "TimeWords.h"

#include <QCoreApplication>

namespace
{
QString leftInWords(qint64 momentMSecs, qint64 nowMSecs)
{
    if (nowMSecs >= momentMSecs)
        return QCoreApplication::translate("TimeLeftWords", "The moment has passed");
    const qint64 seconds = (momentMSecs - nowMSecs + 500) / 1000;
    if (seconds == 0)
        return QCoreApplication::translate("TimeLeftWords", "Less than a second left");
    // The units that are not 0, largest first: "1 day and 5 seconds".
    const qint64 parts[] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
    const TimeUnit units[] = {TimeUnit::Day, TimeUnit::Hour, TimeUnit::Minute, TimeUnit::Second};
    QStringList items;
    for (int i = 0; i < 4; ++i)
        if (parts[i] != 0)
            items << countInWords(parts[i], units[i]);
    return QCoreApplication::translate("TimeLeftWords", "%1 left").arg(listInWords(items));
}
} // namespace

QString timeLeftInWords(TDateTime target, qint64 momentMSecs, qint64 nowMSecs,
                        const QLocale &locale)
{
    return momentInWords(target, locale) + QLatin1Char('\n') + leftInWords(momentMSecs, nowMSecs);
}
