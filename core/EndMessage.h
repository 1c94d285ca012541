#pragma once
// The words that tell the user a countdown has ended: a summary, and a body that names
// the target moment to the second. Our own words are translated; the locale given writes
// the date, and should speak the same language (see MessageLocale.h).

#include "DateTime.h"

#include <QLocale>
#include <QString>

struct EndMessage {
    QString summary;
    QString body;
};

// The moment as the locale writes a date in full and a time with seconds.
QString momentInWords(TDateTime target, const QLocale &locale);

// msecsLate: how long after the moment the end was seen; 0 for an end seen on time.
// A late one says when the moment came, so that an old moment does not read as now.
EndMessage endMessage(TDateTime target, qint64 msecsLate, const QLocale &locale);
