"""The instructions of one tick, counted under valgrind's callgrind.

Instructions per tick: after the run above, the three are started again, each
under valgrind's callgrind. A tick is one drawing of the window: a run of DAMAGE
reports on it whose first report comes more than a quarter of a second after the
previous run's first (all three draw once a second). After the first 12 ticks,
when every digit has been drawn once, callgrind's counts are set to zero half a
second after a tick, so start-up is not counted, and dumped half a second after
--ticks further ticks (the monitor commands of callgrind_control -z and -d, sent
with vgdb). The window so holds whole ticks and the idle time between them; one
in which a tick began while a command was on its way is counted again. The
instructions of all threads, divided by the ticks whose drawing began inside the
window. Unlike CPU time, the figure does not move with the machine's other work.
--ticks 0 leaves it out.
"""

import os
import subprocess
import sys
import threading
import time

from .programs import Probe, write_plan

# Seconds: a drawing this long after the last one is the next tick. A tick's drawing
# takes at most a tenth of a second under callgrind; Tamzo's catch-up after a late
# tick may come within half a second.
TICK_GAP = 0.25
# Seconds after a tick's drawing began at which callgrind's counts are zeroed or dumped.
COMMAND_DELAY = 0.5
# Ticks before the instructions are counted: by then each digit has been drawn in the
# seconds' place, so no glyph is drawn for the first time (xclock's and the
# reference's fonts) and the first-time work of a tick is done.
WARM_TICKS = 12


def log(message):
    print(message, file=sys.stderr, flush=True)


def tick_starts(frames):
    """The moments (wall clock) at which each tick's drawing began: the first DAMAGE
    report of each run of reports more than TICK_GAP after the previous run's first."""
    starts = []
    for f in frames:
        if not starts or f["t"] - starts[-1] > TICK_GAP:
            starts.append(f["t"])
    return starts


def under_callgrind(client, out_file):
    """The client started under callgrind. Its counting is on from the start and set
    to zero where the counted ticks begin: switching callgrind's instrumentation on
    later (--instr-atstart=no) makes valgrind translate all code anew, which holds
    the next tick up by half a second, and Tamzo then sets its timer anew: a tick
    more, drawn too close to the one before to be told apart."""
    wrapped = dict(client)
    wrapped["argv"] = ["valgrind", "--tool=callgrind",
                       "--callgrind-out-file=" + out_file] + client["argv"]
    return wrapped


def callgrind_command(pid, command):
    """Sends callgrind a monitor command as callgrind_control does, through vgdb
    itself (a Perl script's start would add a few tenths of a second); a program
    asleep in a system call is woken for it after 1 ms rather than vgdb's 100."""
    subprocess.run(["vgdb", "--max-invoke-ms=1", "--pid=%d" % pid] + command.split(),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def dumped_instructions(path):
    """Instructions (Ir) in one callgrind dump, all threads together."""
    with open(path) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise RuntimeError("no totals in %s" % path)


def count_ticks(probe, name, pid, ticks, out_file):
    """Sets the counts to zero half a second after a tick and dumps them half a
    second after `ticks` further ticks. Should a tick begin while a command is on its
    way, the window is not clean and is counted again. Returns the instructions and
    the ticks whose drawing began inside the window."""

    def starts():
        with probe.lock:
            frames = [e for e in probe.events if e["e"] == "frame" and e["c"] == name]
        return tick_starts(frames)

    def tick_after(moment, count):
        deadline = time.monotonic() + 30 + 5 * count
        while True:
            later = [t for t in starts() if t > moment]
            if len(later) >= count:
                return later[count - 1]
            if time.monotonic() > deadline:
                raise RuntimeError("%s drew %d ticks of %d under callgrind" % (
                    name, len(later), count))
            time.sleep(0.05)

    def at(moment):
        time.sleep(max(0.0, moment - time.time()))

    tick_after(0, WARM_TICKS)
    dumps = 0
    for attempt in range(3):
        at(tick_after(time.time(), 1) + COMMAND_DELAY)
        on_sent = time.time()
        callgrind_command(pid, "zero")
        on = time.time()
        at(tick_after(on, ticks) + COMMAND_DELAY)
        off = time.time()
        callgrind_command(pid, "dump")
        dumps += 1
        off_done = time.time()
        seen = starts()
        if any(on_sent <= t <= on or off <= t <= off_done for t in seen):
            log("%s: a tick came while callgrind was being switched; counting again" % name)
            continue
        return {"instructions": dumped_instructions("%s.%d" % (out_file, dumps)),
                "ticks": sum(1 for t in seen if on < t < off)}
    raise RuntimeError("%s: no clean window of ticks in three tries" % name)


def count_instructions(args, clients, env, work):
    """Instructions per tick of each client, all counted side by side."""
    where = args.callgrind_dir or work
    os.makedirs(where, exist_ok=True)
    wrapped = [under_callgrind(c, os.path.join(where, "callgrind." + c["name"]))
               for c in clients]
    plan = os.path.join(work, "plan-callgrind")
    write_plan(plan, 1, wrapped)
    log("counting instructions of %d ticks under callgrind ..." % args.ticks)
    probe = Probe(os.path.join(args.build, "frame-probe"), plan, env)
    probe.expect(len(wrapped))
    result, errors = {}, []
    try:
        if not probe.all_ready.wait(timeout=300) or len(probe.ready) < len(wrapped):
            raise RuntimeError("the programs did not all show a first frame under callgrind")

        def one(c):
            try:
                result[c["name"]] = count_ticks(probe, c["name"], probe.ready[c["name"]],
                                                args.ticks,
                                                os.path.join(where, "callgrind." + c["name"]))
            except (RuntimeError, OSError, subprocess.SubprocessError) as e:
                errors.append("%s: %s" % (c["name"], e))

        threads = [threading.Thread(target=one, args=(c,)) for c in wrapped]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        probe.stop()
    if errors:
        raise RuntimeError("counting instructions: " + "; ".join(errors))
    for r in result.values():
        r["per_tick"] = r["instructions"] / r["ticks"] if r["ticks"] else float("nan")
    return result
