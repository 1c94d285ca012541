#include "ZeroCrossing.h"

TZeroCrossing::Verdict TZeroCrossing::tick(TDateTime target, int count, qint64 msecsSinceMoment)
{
    // Only a count that fell to 0 for the very target the tick before counted down to
    // is time passing: a changed target means the edit moved the count. An impossible
    // date reads as one fixed value far in the past, so it never counted above 0.
    const bool crossed = m_target && *m_target == target && m_count > 0 && count == 0;
    m_target = target;
    m_count = count;
    if (!crossed)
        return Quiet;
    return msecsSinceMoment >= LateAfterMSecs ? EndedLate : Ended;
}
