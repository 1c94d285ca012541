"""The Markdown table bench/compare prints, its ratios against the goals, and the
lines behind it, for whoever reruns it.
"""

import os
import statistics
import time

from .steps import percentile

SCREEN = "1024x768x24"
WINDOW = 10  # seconds: the short windows within the count


def fmt_ms(value):
    return "%.1f ms" % value if value < 100 else "%.0f ms" % value


def lateness_cells(r):
    late = r["late"]
    if not late:
        return ["–", "–", "–"]
    return [fmt_ms(statistics.median(late)), fmt_ms(percentile(late, 0.99)), fmt_ms(max(late))]


def instruction_cell(r):
    if "instructions" not in r:
        return "–"
    return "{:,.0f}".format(r["instructions"]["per_tick"])


def ratio(a, b):
    return "%.2f" % (a / b) if b else "–"


def report(args, result):
    t, x, q = result["tamzo"], result["xclock"], result["reference"]
    names = [("Tamzo", t), ("xclock -digital -update 1", x), ("bare Qt window (reference)", q)]
    print("Side by side on one Xvfb (%s, no window manager), %d s of counting, %s, "
          "%d cores, load average %.2f at the start." % (
              SCREEN, args.seconds, time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
              os.cpu_count(), args.load))
    print()
    print("| | CPU per second | instructions per tick | wake-ups per second | resident "
          "| private dirty | start to first frame | step late: median | 99th pct | max "
          "| skipped | shown twice |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for label, r in names:
        late = lateness_cells(r)
        counted = "skipped" in r
        print("| %s | %.0f µs | %s | %.2f | %.1f MiB | %.2f MiB | %.1f ms | %s | %s | %s | %s "
              "| %s |" % (
                  label, r["cpu_us"], instruction_cell(r), r["wakeups"], r["rss_kb"] / 1024,
                  r["dirty_kb"] / 1024, statistics.median(r["starts"]), late[0], late[1],
                  late[2], r["skipped"] if counted else "–", r["twice"] if counted else "–"))
    print()
    print("| ratio | value | goal |")
    print("|---|---|---|")
    print("| CPU per second, Tamzo / xclock | %s | ≤ 1.3 |" % ratio(t["cpu_us"], x["cpu_us"]))
    if "instructions" in t and "instructions" in x:
        print("| instructions per tick, Tamzo / xclock | %s | ≤ 1.0 |" % ratio(
            t["instructions"]["per_tick"], x["instructions"]["per_tick"]))
    print("| wake-ups per second, Tamzo / xclock | %s | Tamzo ≤ 1.1 per second |" %
          ratio(t["wakeups"], x["wakeups"]))
    print("| private dirty memory, Tamzo / reference | %s | ≤ 1.1 |" %
          ratio(t["dirty_kb"], q["dirty_kb"]))
    print("| start to first frame, Tamzo / reference | %s | ≤ 1.1 |" %
          ratio(statistics.median(t["starts"]), statistics.median(q["starts"])))
    print("| CPU used by the first frame, Tamzo / reference | %s | (steadier than the time "
          "on a busy machine) |" %
          ratio(statistics.median(t["start_cpu"]), statistics.median(q["start_cpu"])))
    print()
    print("Step lateness: Tamzo and the reference against each .500 of the clock (goal for "
          "Tamzo: 99th percentile ≤ 20 ms, nothing skipped or shown twice); xclock against "
          "each whole second.")
    print()
    spread = []
    for other, label in ((x, "xclock"), (q, "the reference")):
        ratios = [a["cpu_us"] / b["cpu_us"] for a, b in zip(t["windows"], other["windows"])
                  if b["cpu_us"] > 0]
        if ratios:
            spread.append("Tamzo / %s %.2f–%.2f (median %.2f)" % (
                label, min(ratios), max(ratios), statistics.median(ratios)))
    if spread:
        print("CPU per second in each %d-s window, side by side: %s." % (
            WINDOW, "; ".join(spread)))
        print()
    # The details behind the table, for whoever reruns it.
    if "instructions" in t:
        print("Instructions per tick: callgrind's count of all threads, from half a second "
              "after a tick to half a second after the last of %s; %s." % (
                  "the counted ticks", "; ".join(
                      "%s %d instructions over %d ticks" % (
                          label.split(" ")[0], r["instructions"]["instructions"],
                          r["instructions"]["ticks"])
                      for label, r in names)))
        print()
    for label, r in names:
        extra = ""
        if "unread" in r:
            extra = ", %d changes unread, %d matched inexactly" % (r["unread"], r["inexact"])
        print("- %s: %d steps timed%s; starts %s ms, CPU by the first frame %s ms "
              "(median %.1f); %d threads (%d ended); %.2f preemptions per second" % (
                  label, len(r["late"]), extra,
                  " ".join("%.0f" % s for s in r["starts"]),
                  " ".join("%.0f" % s for s in r["start_cpu"]), statistics.median(r["start_cpu"]),
                  r["threads"], r["threads_ended"], r["preempted"]))
