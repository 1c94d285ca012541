#pragma once
// When the end of a countdown is told: once the target's moment has come, by the clock
// itself rather than the rounded count, and once per target whatever the clock does
// afterwards. The run's start counts as the look before the first, so a run begun before
// its target tells of it even if its first look already finds the moment passed; a
// target already past at start, or moved into the past by an edit, says nothing.

#include "DateTime.h"

#include <optional>

class TEndRule
{
public:
    enum Verdict {
        Quiet,
        Ended,     // the moment has just come
        EndedLate, // it came long before this look: the machine slept, we were stopped, or
                   // the clock jumped forward
    };

    // A look this long after the moment or later tells of it as a late one.
    static constexpr qint64 LateAfterMSecs = 5000;

    // startMSecs: the instant the run began (ms since the epoch).
    explicit TEndRule(qint64 startMSecs) : m_start(startMSecs) {}

    // Each look in turn: the target read, its moment and the clock (ms since the epoch).
    Verdict look(TDateTime target, qint64 momentMSecs, qint64 nowMSecs);

    // The moment still to be told, if any: where the next look is worth making.
    std::optional<qint64> pendingMoment() const;

private:
    qint64 m_start;
    // The target of the last look and its moment; none before the first look.
    std::optional<TDateTime> m_target;
    qint64 m_moment = 0;
    bool m_armed = false; // its moment is yet to be told
};
