#pragma once
// What the strip says of its target when asked (its tooltip, its accessible description):
// the target in full, and the time left until it in days, hours, minutes and seconds, or
// that it has passed.

#include "DateTime.h"

#include <QLocale>
#include <QString>

// momentMSecs: the target's instant; nowMSecs: the clock (both ms since the epoch). The
// seconds left are rounded as the strip's count is, so both give the same number. The
// date is written by `locale`, the rest in our own, translated, words.
QString timeLeftInWords(TDateTime target, qint64 momentMSecs, qint64 nowMSecs,
                        const QLocale &locale);
