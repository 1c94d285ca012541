#pragma once
// Spans of time in our own words, translated: "1 day", "3 hours", lists of them.

#include <QString>
#include <QStringList>

enum class TimeUnit { Day, Hour, Minute, Second };

// A count of a unit: the singular for 1, the plural else (a translation gives each of the
// two its own plural forms, as its language needs).
QString countInWords(qint64 count, TimeUnit unit);

// Items listed as the language lists them: "a", "a and b", "a, b and c".
QString listInWords(const QStringList &items);
