"""What /proc tells of a running program, read the same way for all three.

CPU per second: the sum over all threads of /proc/PID/task/TID/schedstat's first
field (nanoseconds on a CPU, the scheduler's own accounting), over one window of
time that is the same for all three, divided by its length.

Wake-ups per second: voluntary context switches of all threads
(/proc/PID/task/TID/status). A voluntary switch is a thread going to sleep, and
each sleep ends in exactly one wake-up. Involuntary switches (preemption on a
busy machine) and schedstat's third field (every time slice, preempted or not)
would count the machine's load, not the program's.

Resident and private dirty memory: Rss and Private_Dirty of /proc/PID/smaps_rollup
at the end of the window.
"""

import os
import time


def read_threads(pid):
    """Per thread: (ns on a CPU, voluntary switches, involuntary switches)."""
    threads = {}
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except FileNotFoundError:
        return time.monotonic(), {}  # it ended; the probe says how
    for tid in tids:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                ns = int(f.read().split()[0])
            voluntary = involuntary = 0
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary = int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        involuntary = int(line.split()[1])
            threads[tid] = (ns, voluntary, involuntary)
        except (FileNotFoundError, ProcessLookupError):
            pass  # the thread ended while being read
    return time.monotonic(), threads


def memory(pid):
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                values[parts[0][:-1]] = int(parts[1])  # kB
    return values


def usage(before, after):
    t0, a = before
    t1, b = after
    seconds = t1 - t0
    cpu = vol = invol = 0
    for tid, (ns, v, i) in b.items():
        ns0, v0, i0 = a.get(tid, (0, 0, 0))
        cpu += ns - ns0
        vol += v - v0
        invol += i - i0
    return {
        "cpu_us": cpu / 1000 / seconds,
        "wakeups": vol / seconds,
        "preempted": invol / seconds,
        "threads": len(b),
        "threads_ended": len(set(a) - set(b)),
    }
