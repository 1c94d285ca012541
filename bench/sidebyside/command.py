"""The command line of bench/compare and its two runs: the programs side by side, and
the check of the probe against windows that step at known moments.
"""

import argparse
import os
import shutil
import signal
import statistics
import sys
import tempfile
import time

from tamzo_toolbox import XSession

from .callgrind import count_instructions
from .probes import memory, read_threads, usage
from .programs import (REFERENCE_PLACE, TARGET_AHEAD, XCLOCK_PLACE, Probe, client_env,
                       target_settings, write_plan)
from .steps import clock_steps, counted_steps
from .table import WINDOW, report

BENCH = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(BENCH)
TITLE = "Tamzo side by side with xclock and a bare Qt window of our own."


def log(message):
    print(message, file=sys.stderr, flush=True)


def run(args, clients, env, work, measure):
    plan = os.path.join(work, "plan")
    write_plan(plan, args.starts, clients)
    probe = Probe(os.path.join(args.build, "frame-probe"), plan, env)
    probe.expect(len(clients))
    try:
        if not probe.all_ready.wait(timeout=120 + 20 * args.starts) or \
                len(probe.ready) < len(clients):
            raise RuntimeError("the programs did not all show a first frame")
        # Past the first tick and anything the start left to do.
        time.sleep(args.settle)
        pids = {c["name"]: probe.ready[c["name"]] for c in clients}
        # Samples every WINDOW seconds as well: the ratios of each short window, taken
        # side by side, show how much of a difference is the machine's other work.
        samples = [{n: read_threads(p) for n, p in pids.items()}] if measure else []
        t0 = time.time()
        args.load = os.getloadavg()[0]
        log("counting for %d s ..." % args.seconds)
        end = time.monotonic() + args.seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                break
            time.sleep(min(WINDOW, left))
            if measure:
                samples.append({n: read_threads(p) for n, p in pids.items()})
        t1 = time.time()
        before, after = (samples[0], samples[-1]) if measure else ({}, {})
        mem = {}
        for n, p in pids.items():
            try:
                mem[n] = memory(p) if measure else {}
            except (FileNotFoundError, ProcessLookupError):
                mem[n] = {}  # it ended; the probe says how
    finally:
        probe.stop()
    with probe.lock:
        events = list(probe.events)
    for e in events:
        if e["e"] == "exit":
            raise RuntimeError("%s ended while counting (exit status %d, signal %d)" % (
                e["c"], e["status"], e["signal"]))
    result = {}
    for c in clients:
        n = c["name"]
        frames = [e for e in events if e["e"] == "frame" and e["c"] == n]
        starts = [e for e in events if e["e"] == "start" and e["c"] == n]
        r = {"starts": [e["ms"] for e in starts], "start_cpu": [e["cpu_ms"] for e in starts],
             "frames": frames}
        if measure:
            r.update(usage(before[n], after[n]))
            r["windows"] = [usage(a[n], b[n]) for a, b in zip(samples, samples[1:])]
            r["rss_kb"] = mem[n].get("Rss", 0)
            r["dirty_kb"] = mem[n].get("Private_Dirty", 0)
        if c["kind"] in ("tamzo", "reference"):
            r["late"], r["skipped"], r["twice"], r["unread"] = counted_steps(
                frames, c["target_ms"], t0, t1)
            r["inexact"] = sum(1 for f in frames if f.get("differing", -1) > 0
                               and t0 <= f["t"] <= t1)
        else:
            r["late"] = clock_steps(frames, t0, t1)
        result[n] = r
    return result


def compare(args):
    for tool in ("Xvfb", "xclock"):
        if not shutil.which(tool):
            sys.exit("compare: %s is missing (scripts/install-deps installs it)" % tool)
    for helper in ("frame-probe", "reference-window"):
        if not os.access(os.path.join(args.build, helper), os.X_OK):
            sys.exit("compare: %s not built in %s (cmake --build build)" % (helper, args.build))
    if args.ticks > 0 and not args.check_probe:
        for tool in ("valgrind", "vgdb"):
            if not shutil.which(tool):
                sys.exit("compare: %s is missing (scripts/install-deps installs it; "
                         "--ticks 0 leaves the instruction count out)" % tool)
    if not args.check_probe and not os.access(args.tamzo, os.X_OK):
        sys.exit("compare: no Tamzo binary at %s (--tamzo PATH)" % args.tamzo)

    work = tempfile.mkdtemp(prefix="tamzo-compare-")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    # The same X server as the tests', without a window manager; the clients get the
    # environment of client_env(), not the session's own.
    xvfb = XSession(screen=(1024, 768), wm=False, xvfb_args=["-br"], folder=work,
                    env=dict(os.environ)).start()
    try:
        env = client_env(xvfb.display, runtime)
        reference = os.path.join(args.build, "reference-window")
        if args.check_probe:
            check_probe(args, env, work, reference)
            return
        shutil.copy2(args.tamzo, os.path.join(work, "tamzo"))
        target_ms = target_settings(work)
        clients = [
            {"name": "tamzo", "kind": "tamzo", "target_ms": target_ms, "cwd": work,
             "argv": [os.path.join(work, "tamzo")]},
            {"name": "xclock", "kind": "pixels", "argv": [
                "xclock", "-digital", "-update", "1", "-geometry", "+%d+%d" % XCLOCK_PLACE]},
            {"name": "reference", "kind": "reference", "target_ms": target_ms,
             "argv": [reference, str(target_ms), str(REFERENCE_PLACE[0]),
                      str(REFERENCE_PLACE[1])]},
        ]
        log("starting each program %d times on Xvfb %s ..." % (args.starts, xvfb.display))
        result = run(args, clients, env, work, measure=True)
        if args.ticks > 0:
            for name, counted in count_instructions(args, clients, env, work).items():
                result[name]["instructions"] = counted
        report(args, result)
    finally:
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)


def check_probe(args, env, work, reference):
    """Reference windows that tick at known moments after each step, and xclock: the
    lateness the probe reports should be those moments plus a drawing's few ms."""
    target_ms = (int(time.time()) + TARGET_AHEAD) * 1000
    phases = [100, 350, 600, 850]
    clients = []
    for k, phase in enumerate(phases):
        clients.append({"name": "phase%d" % phase, "kind": "reference", "target_ms": target_ms,
                        "argv": [reference, str(target_ms), "20", str(20 + 60 * k), str(phase)]})
    clients.append({"name": "naive", "kind": "reference", "target_ms": target_ms,
                    "argv": [reference, str(target_ms), "20", str(20 + 60 * len(phases))]})
    clients.append({"name": "xclock", "kind": "pixels", "argv": [
        "xclock", "-digital", "-update", "1", "-geometry", "+200+20"]})
    log("checking the probe with windows that step at known moments ...")
    result = run(args, clients, env, work, measure=False)
    print("| window | steps | lateness median | min | max | skipped | shown twice |")
    print("|---|---|---|---|---|---|---|")
    for c in clients:
        r = result[c["name"]]
        late = r["late"]
        if not late:
            print("| %s | 0 | – | – | – | – | – |" % c["name"])
            continue
        print("| %s | %d | %.1f ms | %.1f ms | %.1f ms | %s | %s |" % (
            c["name"], len(late), statistics.median(late), min(late), max(late),
            r.get("skipped", "–"), r.get("twice", "–")))


def main():
    parser = argparse.ArgumentParser(description=TITLE)
    parser.add_argument("--tamzo", default=os.path.join(ROOT, "build", "app", "tamzo"),
                        help="the Tamzo binary to measure (default: build/app/tamzo)")
    parser.add_argument("--seconds", type=int, default=60, help="counting time (default 60)")
    parser.add_argument("--starts", type=int, default=11,
                        help="starts of each program for the start time (default 11)")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds between the last start and the counting (default 3)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"),
                        help="where frame-probe and reference-window are (default build/bench)")
    parser.add_argument("--ticks", type=int, default=20,
                        help="ticks whose instructions callgrind counts (default 20; "
                             "0: none)")
    parser.add_argument("--callgrind-dir",
                        help="keep callgrind's files here (callgrind.NAME.1 holds the counted "
                             "ticks, for callgrind_annotate)")
    parser.add_argument("--check-probe", action="store_true",
                        help="only check the probe against windows that step at known moments")
    args = parser.parse_args()
    args.tamzo = os.path.abspath(args.tamzo)
    args.build = os.path.abspath(args.build)
    if args.callgrind_dir:
        args.callgrind_dir = os.path.abspath(args.callgrind_dir)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        compare(args)
    except RuntimeError as e:
        sys.exit("compare: %s" % e)
