#include "Countdown.h"

#include <limits>

namespace
{
// A reading of .501 already shows the new number; the tick aims a little later, so
// that a timer that fires on the dot and a clock slewed by the time service still
// land on the new side.
constexpr qint64 StepPhaseMSecs = 502;
// Ticks that read .501 to .507 are on time; others set the timer anew.
constexpr qint64 FirstNewReading = 501;
constexpr qint64 LastOnTimeReading = 507;

// Local time differs from the epoch's by whole seconds, so the phase is the same.
qint64 phaseOf(qint64 nowMSecs)
{
    return ((nowMSecs % 1000) + 1000) % 1000;
}
} // namespace

int remainingSeconds(TDateTime target, qint64 nowMSecs)
{
    return secondsToMoment(localReadingToMSecsCached(target), nowMSecs);
}

int secondsToMoment(qint64 targetMSecs, qint64 nowMSecs)
{
    if (targetMSecs <= nowMSecs)
        return 0;
    // Round to the nearest second: the count steps down as the clock passes .500.
    const qint64 seconds = (targetMSecs - nowMSecs + 500) / 1000;
    return int(qMin<qint64>(seconds, std::numeric_limits<int>::max()));
}

int msecsToNextStep(qint64 nowMSecs)
{
    const qint64 phase = phaseOf(nowMSecs);
    const qint64 delay = ((StepPhaseMSecs - phase) % 1000 + 1000) % 1000;
    return delay == 0 ? TickMSecs : int(delay);
}

int tickInterval(qint64 nowMSecs)
{
    const qint64 phase = phaseOf(nowMSecs);
    if (phase >= FirstNewReading && phase <= LastOnTimeReading)
        return TickMSecs;
    return msecsToNextStep(nowMSecs);
}
