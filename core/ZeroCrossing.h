#pragma once
// When the count reaches 0 because time passed: the one moment the user is told that
// a countdown has ended. A 0 for any other reason (a target already past at start, an
// edit that moved the target into the past, an impossible date) says nothing.

#include "DateTime.h"

#include <optional>

class TZeroCrossing
{
public:
    enum Verdict {
        Quiet,
        Ended,     // the count has just reached 0, on time
        EndedLate, // it reached 0 long after the moment: the machine slept, or we were stopped
    };

    // A tick that came this long after the moment or later tells of it as a late one.
    static constexpr qint64 LateAfterMSecs = 5000;

    // Each tick in turn: the target it read, the count it shows for that target and how
    // long ago the target's moment was at this tick (negative while it lies ahead).
    Verdict tick(TDateTime target, int count, qint64 msecsSinceMoment);

private:
    // The previous tick's target and count; none before the first tick of the run.
    std::optional<TDateTime> m_target;
    int m_count = 0;
};
