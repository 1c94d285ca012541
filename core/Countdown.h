#pragma once
// The whole seconds left until a target, the number the strip shows.

#include "DateTime.h"

// target: a local wall-clock reading; now: an instant (ms since the epoch).
// Both become instants through the local zone's rules, so a daylight-saving change
// in between counts as the hour it really is. 0 once the target has passed; the
// largest count a display value holds when the target lies further away than that.
int remainingSeconds(TDateTime target, qint64 nowMSecs);
// The same for a target already turned into its instant (ms since the epoch).
int secondsToMoment(qint64 targetMSecs, qint64 nowMSecs);

// The strip ticks once a second, in ms.
constexpr int TickMSecs = 1000;

// The count steps as the clock passes the middle of a second (a target has whole
// seconds, the count is rounded). The time from a clock reading (ms since the epoch)
// to just after the next such step, where the strip's tick belongs: 1..1000 ms.
int msecsToNextStep(qint64 nowMSecs);

// The interval the strip's timer should run with after a tick that read nowMSecs: a
// second while the ticks land just after the steps, else the time to the next step.
// A precise timer keeps its phase from one second to the next, so it is re-armed only
// when the clock jumped, the time service slewed it, or a tick came late.
int tickInterval(qint64 nowMSecs);
