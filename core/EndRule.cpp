#include "EndRule.h"

TEndRule::Verdict TEndRule::look(TDateTime target, qint64 momentMSecs, qint64 nowMSecs)
{
    if (!m_target || *m_target != target) {
        // A new target, by the start or by an edit, is armed when its moment lies ahead of
        // the look before: for the first target that is the start. An impossible date reads
        // as one fixed value far in the past, so it is never armed.
        const qint64 before = m_target ? nowMSecs : m_start;
        m_target = target;
        m_armed = momentMSecs > before;
    }
    m_moment = momentMSecs;
    if (!m_armed || nowMSecs < momentMSecs)
        return Quiet;
    m_armed = false;
    return nowMSecs - momentMSecs >= LateAfterMSecs ? EndedLate : Ended;
}

std::optional<qint64> TEndRule::pendingMoment() const
{
    if (!m_armed)
        return std::nullopt;
    return m_moment;
}
