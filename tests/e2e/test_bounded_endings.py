#!/usr/bin/env python3
"""A signal ends any run in bounded time: with a session bus that takes connections and
never answers, with an X server that stops answering mid-run, and keeping what the user
set. And a target in the hour the clocks repeat in autumn is its first moment.

The bounds are asserted with a generous wait for the end; the times measured are
printed (MEASURED lines) for the record."""

import calendar
import os
import signal
import time
import unittest

import harness as e2e
from tamzo_toolbox.bus import end_bus, start_session_bus
import test_endings
from test_endings import STORED

BOUND = 20  # seconds: far over the program's own bound of five
LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def measured(what, seconds):
    print("MEASURED %s: %.3f s" % (what, seconds), flush=True)


def handler_installed(pid, number=signal.SIGTERM):
    """True once the process catches the signal: its main() has begun."""
    with open("/proc/%d/status" % pid) as f:
        caught = next(line for line in f if line.startswith("SigCgt:")).split()[1]
    return bool(int(caught, 16) & (1 << (number - 1)))


class BoundedEndingsTest(e2e.TamzoTestCase):
    # The settings dialog's ways, as the endings tests use them.
    start_stored = test_endings.EndingsTest.start_stored
    type_day = test_endings.EndingsTest.type_day
    press_ok = test_endings.EndingsTest.press_ok
    run_with_day_typed = test_endings.EndingsTest.run_with_day_typed
    read_keys = test_endings.EndingsTest.read_keys
    assert_saved = test_endings.EndingsTest.assert_saved

    def stopped_bus(self, s):
        """A session bus whose daemon is stopped: it takes connections and never
        answers. Its address."""
        proc, address = start_session_bus(s.folder, s.env)
        os.kill(proc.pid, signal.SIGSTOP)

        def end():
            os.kill(proc.pid, signal.SIGCONT)
            end_bus(proc)

        self.addCleanup(end)
        return address

    def test_a_stopped_bus_costs_the_start_a_moment_and_signals_still_end_it(self):
        stored = e2e.settings_text(STORED)
        run = e2e.tamzo_section(STORED + (0,), e2e.START_PLACE)
        # When the signal comes: seconds after main() began, or once the strip is shown.
        for moment in (0.0, 0.1, 0.25, 0.4, 0.6, 1.0, "strip"):
            with self.subTest(moment=moment):
                s = self.start(settings=stored, launch=False)
                address = self.stopped_bus(s)
                # Qt's accessibility bridge talks to the bus whatever the desktop says.
                s.launch(env={"DBUS_SESSION_BUS_ADDRESS": address,
                              "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
                if moment == "strip":
                    s.strip(timeout=BOUND)
                    measured("stopped bus, start to strip",
                             time.monotonic() - s.launched_monotonic)
                    s.let_tick()
                else:
                    # Counted from the start of main(): before it, a signal's default
                    # action ends any program.
                    e2e.poll(lambda: handler_installed(s.app.pid), timeout=BOUND,
                             interval=0.001, what="the signal handler")
                    time.sleep(moment)
                sent = time.monotonic()
                s.app.send_signal(signal.SIGTERM)
                self.assertEqual(s.wait_exit(timeout=BOUND), 0, s.app_stderr())
                measured("stopped bus, SIGTERM at %s to the end" % moment, time.monotonic() - sent)
                with open(s.settings_path) as f:
                    text = f.read()
                # Cut before the settings were read: nothing written. Else the run's.
                if moment == "strip":
                    self.assertEqual(text, run)
                else:
                    self.assertIn(text, (stored, run))
                s.stop()

    def test_an_x_server_stopped_mid_run_then_a_signal_ends_the_run_with_its_values(self):
        for dialog_open in (False, True):
            with self.subTest(dialog_open=dialog_open):
                day = 20 + dialog_open
                s, w = self.run_with_day_typed(day, dialog_open)
                s.let_tick(w)
                os.kill(s.xvfb.pid, signal.SIGSTOP)
                try:
                    sent = time.monotonic()
                    s.app.send_signal(signal.SIGTERM)
                    self.assertEqual(s.wait_exit(timeout=BOUND), 0, s.app_stderr())
                    measured("stopped X (dialog open: %s), SIGTERM to the end" % dialog_open,
                             time.monotonic() - sent)
                finally:
                    os.kill(s.xvfb.pid, signal.SIGCONT)
                self.assert_saved(s, day)
                s.stop()

    def test_the_repeated_hour_counts_to_its_first_moment(self):
        if not os.path.isfile(LIBFAKETIME):
            self.skipTest("no libfaketime")
        # Helsinki, 25 October 2026: 03:30 comes first at 00:30 UTC (summer time), again
        # at 01:30 UTC. (seen at, in UTC; the count shown then)
        target = (2026, 10, 25, 3, 30, 0)
        cases = (
            ((2026, 10, 24, 23, 59, 45), 1815),  # 02:59:45 summer time
            ((2026, 10, 25, 0, 29, 50), 10),  # 03:29:50, the first time
        )
        for seen, count in cases:
            with self.subTest(seen=seen):
                s = self.start(settings=e2e.settings_text(target, **{"on_top": False}),
                               launch=False)
                # The clock set that far from the real one, and running.
                offset = calendar.timegm(seen + (0, 0, 0)) - time.time()
                s.launch(env={"LD_PRELOAD": e2e.preloaded(LIBFAKETIME),
                              "FAKETIME": "%+d" % round(offset),
                              "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "Europe/Helsinki"})
                w = s.strip(timeout=BOUND)
                shown = s.wait_count(lambda c: count - 15 <= c <= count, timeout=BOUND, wid=w)
                self.assertLessEqual(shown, count)
                if count <= 10:
                    s.wait_count(lambda c: c == 0, timeout=BOUND, wid=w)
                s.stop()


if __name__ == "__main__":
    unittest.main()
