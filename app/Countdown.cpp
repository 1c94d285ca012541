#include "Countdown.h"

#include <limits>

int remainingSeconds(TDateTime target, qint64 nowMSecs)
{
    const qint64 targetMSecs = localReadingToMSecs(target);
    if (targetMSecs <= nowMSecs)
        return 0;
    // Round to the nearest second: the count steps down as the clock passes .500.
    const qint64 seconds = (targetMSecs - nowMSecs + 500) / 1000;
    return int(qMin<qint64>(seconds, std::numeric_limits<int>::max()));
}
