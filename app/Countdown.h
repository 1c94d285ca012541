#pragma once
// The whole seconds left until a target, the number the strip shows.

#include "DateTime.h"

// target: a local wall-clock reading; now: an instant (ms since the epoch).
// Both become instants through the local zone's rules, so a daylight-saving change
// in between counts as the hour it really is. 0 once the target has passed; the
// largest count a display value holds when the target lies further away than that.
int remainingSeconds(TDateTime target, qint64 nowMSecs);
