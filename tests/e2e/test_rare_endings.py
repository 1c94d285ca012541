#!/usr/bin/env python3
"""Endings in rare timings keep what the user set: a signal in the first moments of a
run on a busy machine, two copies ending at the same moment with a file they rewrite in
place, and a signal while the exit's error box waits for a user who is not there.

Each timing is provoked on purpose, over a bounded number of rounds."""

import os
import random
import shutil
import signal
import subprocess
import time
import unittest

import harness as e2e
from harness.users import as_nobody

STORED = (2031, 1, 2, 3, 4, 5)
PLACE = (300, 200)


def caught_signals(pid):
    """The mask of signals the process has handlers for, or 0 when it is gone."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16)
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def process_state(pid):
    """The state letter of /proc/<pid>/stat (R, S, T, ...)."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class BusyLoops:
    """Shell loops that keep every core busy, ended by their process ids."""

    def __init__(self, count):
        self.procs = [
            subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)
        ]

    def stop(self):
        for proc in self.procs:
            proc.kill()
            proc.wait()


class RareEndingsTest(e2e.TamzoTestCase):
    def read_file(self, s):
        with open(s.settings_path) as f:
            return f.read()

    def test_signals_in_the_first_moments_keep_the_stored_place(self):
        # From the moment the program catches its signals, each one ends the run through
        # the normal exit, and a strip the window manager had not placed yet keeps its
        # place. The machine is kept busy and the window manager runs at the lowest
        # priority, so the strip often waits for its place when the signal comes.
        #
        # The window aimed at lies after the handlers and before the first tick. Each
        # round records where its signal landed: before the handlers (the three are not
        # all in /proc's SigCgt just before the signal), after the first tick (the
        # screen probe saw the strip show a count, which only a tick draws: the target
        # lies years ahead and 0 stands until then), or in between.
        rounds, aimed_at_least = 40, 20
        stored = e2e.tamzo_section(STORED + (0,), PLACE)
        s = self.start(launch=False, watch=True)
        loops = BusyLoops(os.cpu_count() or 2)
        self.addCleanup(loops.stop)
        os.setpriority(os.PRIO_PROCESS, s.openbox.pid, 19)
        rng = random.Random(1213)
        names = ("SIGTERM", "SIGHUP", "SIGINT")
        # All three: they are caught one after another, microseconds apart.
        caught_bits = sum(1 << (getattr(signal, name) - 1) for name in names)
        record = []
        for round_ in range(rounds):
            with open(s.settings_path, "w") as f:
                f.write(stored)
            since = len(s.screen_probe.frames)
            app = s.launch()
            e2e.poll(
                lambda: caught_signals(app.pid) & caught_bits == caught_bits
                or app.poll() is not None,
                timeout=60,
                interval=0.001,
                what="the program to catch its signals",
            )
            # The moment is the provocation: anywhere in the strip's first 1.2 s, mostly
            # before its first tick (a second after the strip is made), some after it.
            time.sleep(rng.uniform(0, 1.2))
            name = names[round_ % len(names)]
            handled = caught_signals(app.pid) & caught_bits == caught_bits
            sent = time.monotonic()
            app.send_signal(getattr(signal, name))
            status = s.wait_exit(timeout=60)
            s.screen_probe.sync()
            frames = s.screen_probe.frames[since:]
            counted = [f for f in frames if f.count]
            where = (
                "before the handlers"
                if not handled
                else "after the first tick" if counted else "before the first tick"
            )
            kept = status == 0 and self.read_file(s) == stored

            def ms(when):
                return "%.0f" % ((when - s.launched_monotonic) * 1000) if when else "-"

            record.append(
                dict(
                    round=round_ + 1,
                    signal=name,
                    where=where,
                    sent_ms=ms(sent),
                    first_frame_ms=ms(frames[0].when if frames else None),
                    tick_ms=ms(counted[0].when if counted else None),
                    status=status,
                    kept=kept,
                )
            )
        print("\nstart-up signal rounds (ms since the launch):")
        for r in record:
            print("  %(round)2d %(signal)-7s %(where)-21s sent %(sent_ms)5s  first frame "
                  "%(first_frame_ms)5s  first tick %(tick_ms)5s  exit %(status)s  kept %(kept)s" % r)
        tally = {}
        for r in record:
            tally[r["where"]] = tally.get(r["where"], 0) + 1
        print("  " + ", ".join("%s: %d" % kv for kv in sorted(tally.items())))

        self.assertEqual([r for r in record if not r["kept"]], [], "rounds that lost the place")
        aimed = tally.get("before the first tick", 0)
        self.assertGreaterEqual(aimed, aimed_at_least, "too few rounds in the aimed window")

    def start_copy(self, s, known):
        """Starts one more copy of the program in the session's folder, as the user
        nobody, and waits for its strip."""
        proc = s.start_copy("nobody")
        self.addCleanup(e2e.end_process, proc)
        w = s.wait_new_window(e2e.STRIP_TITLE, known, timeout=60)
        known.add(w)
        return proc

    @as_nobody
    def test_two_copies_ending_together_in_place_keep_each_window_whole(self):
        # The user may write the file but not its folder, so each copy rewrites the file
        # in place. Both end within a moment of each other: each window's keys come whole
        # from one copy or the other, and the sections around them stay byte for byte.
        rounds = 30
        s = self.start(launch=False)
        s.binary = os.path.join(s.folder, "tamzo")
        shutil.copy2(e2e.tamzo_binary(), s.binary)
        os.chmod(s.folder, 0o755)  # the folder stays root's
        for name in ("home", "runtime"):
            shutil.chown(os.path.join(s.folder, name), "nobody", "nogroup")
        with open(s.settings_path, "w"):
            pass
        shutil.chown(s.settings_path, "nobody", "nogroup")

        # Values of other lengths in each copy, so the copies' contents differ in length.
        a = ((2039, 11, 22, 13, 44, 55, 1), (700, 600))
        b = ((2032, 1, 2, 3, 4, 5, 0), (10, 20))
        before = "; settings\n[Before]\n" + "".join("K%d=%s\n" % (i, "b" * i) for i in range(40))
        after = "[After]\n" + "".join("K%d=%s\n" % (i, "a" * i) for i in range(40))
        middle = e2e.tamzo_section((2035, 6, 15, 12, 30, 30, 0), (500, 400))
        whole = {
            before + e2e.tamzo_section(d[0], p[1]) + after: (name_d, name_p)
            for name_d, d in (("a", a), ("b", b))
            for name_p, p in (("a", a), ("b", b))
        }
        self.assertLess(len(before + middle + after), 4096)  # every change within a page

        outcomes = []
        for _ in range(rounds):
            known = set()
            copies = []
            for dialog, place in (a, b):
                # Each copy reads its own values at start; the file is rewritten in
                # place, so it stays the user's.
                with open(s.settings_path, "w") as f:
                    f.write(e2e.tamzo_section(dialog, place))
                copies.append(self.start_copy(s, known))
            with open(s.settings_path, "w") as f:
                f.write(before + middle + after)
            # Stopped, each gets its SIGTERM; let go together, they end in step.
            for proc in copies:
                os.kill(proc.pid, signal.SIGSTOP)
            for proc in copies:
                e2e.poll(lambda: process_state(proc.pid) == "T", timeout=30, interval=0.01,
                         what="the copy to stop")
                os.kill(proc.pid, signal.SIGTERM)
            for proc in copies:
                os.kill(proc.pid, signal.SIGCONT)
            statuses = [proc.wait(timeout=60) for proc in copies]
            text = self.read_file(s)
            outcomes.append(whole.get(text) if statuses == [0, 0] else None)
            if outcomes[-1] is None:
                self.fail("round %d: statuses %s, file:\n%r" % (len(outcomes), statuses, text))

    def test_a_signal_while_an_exit_box_is_open_ends_the_run(self):
        # A read-only file: the exit shows a box for each window's failed writes. A
        # signal while one is open closes it, no further box comes, and the run ends.
        for boxes_answered in (0, 1):
            with self.subTest(boxes_answered=boxes_answered):
                original = e2e.tamzo_section(STORED + (0,), PLACE)
                s = self.start(settings=original)
                w = s.strip()
                os.chmod(s.settings_path, 0o444)  # refused without its write bit, for root too
                known = {w}
                s.click_in(w, e2e.CLOSE_POINT)
                for _ in range(boxes_answered):
                    b = s.wait_new_window("Tamzo", known, timeout=30)
                    known.add(b)
                    s.key("Return")
                    e2e.poll(lambda: b not in s.find_windows("Tamzo"), timeout=30,
                             what="the box to close")
                known.add(s.wait_new_window("Tamzo", known, timeout=30))
                self.assertIsNone(s.app.poll(), "the program ended with a box open")
                s.app.send_signal(signal.SIGTERM)
                # Until the run has ended, no box but those already seen.
                deadline = time.monotonic() + 30
                while s.app.poll() is None:
                    boxes = set(s.find_windows("Tamzo")) - known
                    self.assertEqual(boxes, set(), "a box after the signal")
                    self.assertLess(time.monotonic(), deadline, "still running 30 s after the signal")
                    time.sleep(0.02)
                self.assertEqual(s.wait_exit(timeout=30), 0)  # ended: its status at once
                self.assertEqual(self.read_file(s), original)
                s.stop()


if __name__ == "__main__":
    unittest.main()
