"""How late each number a window shows steps.

Step lateness: the count is rounded to whole seconds, so with a target of whole
seconds the true number steps at each .500 of the clock. For each new number a
window shows, its lateness is the moment the probe saw it minus the moment that
number became true. Tamzo's number is read from its LED cells; the reference's by
matching its pixels with the same drawing code. xclock's lateness is taken against
the whole seconds it shows. Skipped: numbers never shown. Shown twice: a tick that
drew the number already there (both windows repaint on every tick).
"""

import math


def percentile(values, fraction):
    """Nearest rank."""
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    rank = max(1, math.ceil(fraction * len(ordered)))
    return ordered[rank - 1]


def counted_steps(frames, target_ms, t0, t1):
    """Lateness (ms) of each new number, numbers skipped, ticks that showed the
    number already there, frames whose number could not be read."""
    late, skipped, twice, unread = [], 0, 0, 0
    last_value, last_time = None, None
    for f in frames:
        t, v = f["t"], f["v"]
        inside = t0 <= t <= t1
        if v is None:
            unread += inside and f["changed"]
            continue
        if last_value is not None and inside:
            if v != last_value:
                late.append(t * 1000 - (target_ms - v * 1000 - 500))
                if v < last_value - 1:
                    skipped += last_value - v - 1
            elif t - last_time > 0.1:
                # Another tick, not the rest of the same drawing.
                twice += 1
        last_value, last_time = v, t
    return late, skipped, twice, unread


def clock_steps(frames, t0, t1):
    """xclock: the first change of pixels in each second, against that second."""
    late, seen = [], set()
    for f in frames:
        t = f["t"]
        if f["changed"] and t0 <= t <= t1 and int(t) not in seen:
            seen.add(int(t))
            late.append((t - int(t)) * 1000)
    return late
