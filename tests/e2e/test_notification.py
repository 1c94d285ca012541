#!/usr/bin/env python3
"""The desktop notification at the end of a countdown, against a real notification
server: dunst on the test's Xvfb and a private D-Bus session bus that starts nothing on
demand, read with dunstctl; the Notify calls themselves seen with dbus-monitor.

A check that no notification came first waits for the strip to draw the ticks after
the ones that could have sent one (it draws each tick, also when the count stays 0,
and the screen probe sees each drawing)."""

import datetime
import math
import os
import re
import shutil
import signal
import time
import unittest

import harness as e2e
from harness import weston
from harness.notifications import (
    BusMonitor,
    NotificationServer,
    NotifySession,
    notify_arguments,
)
from tamzo_toolbox.bus import end_bus, start_session_bus
from tamzo_toolbox.xsession import private_folder

APP_ID = "org.example.Tamzo"  # the menu entry's id, which names the icon too
SUMMARY = "The countdown has ended"
# The settings dialog opens over the strip's start position; keep the strip clear of it.
CLEAR = dict(left=600, top=500)
# The C locale's full date, and its time with seconds.
MONTHS = (
    "January February March April May June July August September October November December"
).split()
LATE_BODY = re.compile(r"^(.*) came (\d+) seconds before this message\.$")
# The notice goes out once the moment has come: this long after it at most (s).
MOST_LAG = 0.3
FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
# Dates as German and Finnish write them in full, and the words around them.
DE_DAYS = "Montag Dienstag Mittwoch Donnerstag Freitag Samstag Sonntag".split()
DE_MONTHS = ("Januar Februar März April Mai Juni Juli August September Oktober November "
             "Dezember").split()
FI_DAYS = ("maanantaina tiistaina keskiviikkona torstaina perjantaina lauantaina "
           "sunnuntaina").split()
FI_MONTHS = ("tammikuuta helmikuuta maaliskuuta huhtikuuta toukokuuta kesäkuuta heinäkuuta "
             "elokuuta syyskuuta lokakuuta marraskuuta joulukuuta").split()


def named_de(fields):
    year, month, day, hour, minute, second = fields
    weekday = DE_DAYS[datetime.date(year, month, day).weekday()]
    return "%s, %d. %s %d %02d:%02d:%02d" % (
        weekday, day, DE_MONTHS[month - 1], year, hour, minute, second)


def named_fi(fields):
    year, month, day, hour, minute, second = fields
    weekday = FI_DAYS[datetime.date(year, month, day).weekday()]
    return "%s %d. %s %d %d.%02d.%02d" % (
        weekday, day, FI_MONTHS[month - 1], year, hour, minute, second)


def call_time(call):
    """When dbus-monitor saw a Notify call (s since the epoch)."""
    m = re.search(r"time=(\d+\.\d+)", call)
    if m is None:
        raise AssertionError("no time in %r" % call[:200])
    return float(m.group(1))


def moment(seconds_ahead):
    """A whole-second target `seconds_ahead` seconds or a little more from now: its local
    fields and its epoch time."""
    target = math.ceil(time.time()) + seconds_ahead
    return e2e.local_fields(target), target


def named(fields):
    """How the body names the target in the C locale: day, month, year and the time."""
    year, month, day, hour, minute, second = fields
    weekday = datetime.date(year, month, day).strftime("%A")
    return "%s, %d %s %d %02d:%02d:%02d" % (
        weekday, day, MONTHS[month - 1], year, hour, minute, second)


class NotificationTest(e2e.TamzoTestCase):
    def start_notify(self, lead, server=True, monitor=False, service_dirs=(), env=None,
                     exact=False, wrapper_env=None):
        """A session with dunst (unless not `server`) and the program in the C locale (or
        with `env`), counting to a target `lead` seconds ahead of its launch (self.fields
        and self.target), set once the session is up, however long that took; with
        `exact`, launched `lead` seconds before a whole-second target, to the clock's ms;
        with `monitor`, the Notify calls on its bus are kept in self.monitor."""
        self.session = NotifySession(server=server, service_dirs=service_dirs)
        self._sessions.append(self.session)
        self.session.start(launch=False)
        if monitor:
            self.monitor = BusMonitor(self.session.folder, self.session.env)
            self.addCleanup(self.monitor.stop)
        if exact:
            self.fields, self.target = moment(math.ceil(lead) + 1)
            e2e.poll(lambda: time.time() >= self.target - lead, timeout=10, interval=0.002,
                     what="the launch's time")
        else:
            self.fields, self.target = moment(lead)
        self.session.settings = e2e.settings_text(self.fields, **CLEAR)
        self.session.launch(env=dict(env or {"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"},
                                     **(wrapper_env or {})))
        return self.session

    def lag(self):
        """How long after the target the one Notify call went on the bus (s)."""
        e2e.poll(lambda: self.monitor.calls(), timeout=15, what="the Notify call in dbus-monitor")
        (call,) = self.monitor.calls()
        return call_time(call) - self.target

    def received(self, s, count, timeout=15):
        """Waits until dunst shows `count` notifications; then all it has received."""
        e2e.poll(lambda: s.server.displayed() >= count, timeout=timeout,
                 what="%d notification(s) in dunst" % count)
        return s.server.history()

    def test_end_gives_one_notification(self):
        s = self.start_notify(3, monitor=True)
        fields, monitor = self.fields, self.monitor
        w = s.strip()
        s.wait_count(lambda c: c > 0, timeout=10, wid=w)
        s.wait_count(lambda c: c == 0, timeout=10, wid=w)
        (first,) = self.received(s, 1)
        self.assertEqual(first["appname"], "Tamzo")
        self.assertEqual(first["summary"], SUMMARY)
        self.assertEqual(first["body"], named(fields) + " has come.")

        # The call as it went out: the icon by name and the hints. dbus-monitor writes
        # its copy in its own time.
        e2e.poll(lambda: monitor.calls(), timeout=15, what="the Notify call in dbus-monitor")
        (call,) = monitor.calls()
        args = notify_arguments(call)
        self.assertEqual(args["app_icon"], APP_ID)
        # dunst plays no sounds: the program plays the alarm and asks it to play none.
        self.assertEqual(args["hints"], {"desktop-entry": APP_ID, "suppress-sound": True})
        # Once the moment has come, not when the rounded count first showed 0.
        lag = self.lag()
        print("\nnotice %.3f s after the moment" % lag)
        self.assertTrue(0 <= lag <= MOST_LAG, lag)

        # The ticks that go on showing 0 add nothing: two more, the first of which has
        # long sent anything it would send when the second is drawn.
        s.let_ticks(2, w)
        self.assertEqual(len(s.server.history()), 1)
        self.assertEqual(len(monitor.calls()), 1)

    def test_target_just_ahead_at_launch_gives_one(self):
        # The first tick, a second after the start, already shows 0: the start counts as
        # the tick before.
        for lead in (1.0, 1.5):
            with self.subTest(lead=lead):
                s = self.start_notify(lead, monitor=True, exact=True)
                (first,) = self.received(s, 1)
                self.assertEqual(first["body"], named(self.fields) + " has come.")
                lag = self.lag()
                print("\nlead %.1f s: notice %.3f s after the moment" % (lead, lag))
                self.assertTrue(0 <= lag <= MOST_LAG, lag)
                # Two more ticks at 0 add nothing.
                s.let_ticks(2, s.strip())
                self.assertEqual(len(s.server.history()), 1)
                self.assertEqual(len(self.monitor.calls()), 1)
                self.monitor.stop()
                s.stop()

    def faked_clock(self, offset):
        """libfaketime for the program, its wall clock shifted by what a file says (read
        at each reading of the clock, so the test can step it); its timers' own clock
        left alone. Returns the environment and the function that steps it."""
        path = os.path.join(private_folder("tamzo-faketime-"), "offset")
        self.addCleanup(shutil.rmtree, os.path.dirname(path), True)

        def step(seconds):
            with open(path + ".new", "w") as f:
                f.write("%+d\n" % seconds)
            os.replace(path + ".new", path)

        step(offset)
        env = {"LD_PRELOAD": e2e.preloaded(FAKETIME_LIB), "FAKETIME_TIMESTAMP_FILE": path,
               "FAKETIME_NO_CACHE": "1", "DONT_FAKE_MONOTONIC": "1"}
        return env, step

    def test_clock_stepped_back_after_zero_gives_one(self):
        env, step = self.faked_clock(0)
        s = self.start_notify(3, monitor=True, wrapper_env=env)
        w = s.strip()
        (first,) = self.received(s, 1)
        self.assertEqual(first["body"], named(self.fields) + " has come.")
        # Back 10 s: the count climbs again and runs down to 0 a second time.
        step(-10)
        s.wait_count(lambda c: c >= 5, timeout=15, wid=w)
        s.wait_count(lambda c: c == 0, timeout=20, wid=w)
        s.let_ticks(2, w)
        self.assertEqual(len(s.server.history()), 1)
        self.assertEqual(len(self.monitor.calls()), 1)

    def test_clock_jumped_past_the_moment_tells_it_late(self):
        env, step = self.faked_clock(0)
        s = self.start_notify(60, wrapper_env=env)
        w = s.strip()
        s.wait_count(lambda c: 10 < c < 100, timeout=15, wid=w)
        step(120)  # the target now lies about a minute behind
        (late,) = self.received(s, 1)
        m = LATE_BODY.match(late["body"])
        self.assertIsNotNone(m, late["body"])
        self.assertEqual(m.group(1), named(self.fields))
        self.assertGreaterEqual(int(m.group(2)), 50, late["body"])
        s.let_ticks(2, w)
        self.assertEqual(len(s.server.history()), 1)

    def test_notice_in_the_users_language(self):
        # One language per message: a translation the program ships, with its own dates;
        # any other language gets English words with English dates.
        cases = (
            ("German", {"LC_ALL": "de_DE.UTF-8", "LANG": "de_DE.UTF-8"},
             "Der Countdown ist abgelaufen", lambda f: "Der Zeitpunkt ist gekommen: %s." % named_de(f)),
            ("German by LANGUAGE", {"LANGUAGE": "de", "LANG": "C.UTF-8"},
             "Der Countdown ist abgelaufen", lambda f: "Der Zeitpunkt ist gekommen: %s." % named_de(f)),
            ("Finnish", {"LANG": "fi_FI.UTF-8"},
             "Lähtölaskenta on päättynyt", lambda f: "Hetki on koittanut: %s." % named_fi(f)),
            ("French, no translation", {"LC_ALL": "fr_FR.UTF-8", "LANG": "fr_FR.UTF-8"},
             SUMMARY, lambda f: named(f) + " has come."),
        )
        for label, env, summary, body in cases:
            with self.subTest(label):
                s = self.start_notify(3, env=env)
                (first,) = self.received(s, 1)
                self.assertEqual(first["summary"], summary)
                self.assertEqual(first["body"], body(self.fields))
                s.stop()

    def test_start_after_the_target_gives_none(self):
        s = self.start_notify(-60)
        w = s.strip()
        # Three ticks showing 0 for the same target, the first two long done when the
        # third is drawn.
        s.let_ticks(3, w)
        self.assertEqual(s.server.history(), [])

    def test_target_typed_into_the_past_gives_none(self):
        s = self.start_notify(3600)
        fields = self.fields
        w = s.strip()
        s.wait_count(lambda c: c > 3000, timeout=10, wid=w)
        s.click_in(w, e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        # A year back, typed a key at a time: each value on the way lies in the past.
        s.click_in(d, e2e.spin_point("Year"))
        s.key("End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        s.type_text(str(fields[0] - 1))
        s.wait_count(lambda c: c == 0, timeout=10, wid=w)
        # Two more ticks at 0 for the target typed.
        s.let_ticks(2, w)
        self.assertEqual(s.server.history(), [])

    def test_stopped_across_the_moment_says_when_it_came(self):
        # Stopped while at least one more tick above 0 is due. A machine so busy that
        # the count was read too late to stop it in time gets another round.
        for _ in range(5):
            s = self.start_notify(8)
            w = s.strip()
            s.wait_count(lambda c: 3 <= c <= 6, timeout=15, wid=w)
            s.app.send_signal(signal.SIGSTOP)
            if self.target - time.time() >= 1.0:
                break
            s.app.send_signal(signal.SIGCONT)
            s.stop()
        else:
            self.fail("in 5 rounds the program was never stopped a second before the moment")
        fields, target = self.fields, self.target
        try:
            # The moment passes while the program is stopped; it goes on 10 s after.
            time.sleep(max(0.0, target + 10 - time.time()))
        finally:
            s.app.send_signal(signal.SIGCONT)
        (late,) = self.received(s, 1)
        self.assertEqual(late["summary"], SUMMARY)
        m = LATE_BODY.match(late["body"])
        self.assertIsNotNone(m, late["body"])
        self.assertEqual(m.group(1), named(fields))
        self.assertGreaterEqual(int(m.group(2)), 9, late["body"])

    def test_no_server_ends_normally(self):
        # The bus could start a notification service on demand: a stand-in that only
        # leaves a mark.
        services = private_folder("tamzo-services-")
        self.addCleanup(shutil.rmtree, services, True)
        mark = os.path.join(services, "started")
        with open(os.path.join(services, "notifications.service"), "w") as f:
            f.write("[D-BUS Service]\nName=org.freedesktop.Notifications\n"
                    "Exec=/usr/bin/touch %s\n" % mark)
        s = self.start_notify(3, server=False, service_dirs=[services])
        w = s.strip()
        s.wait_count(lambda c: c > 0, timeout=10, wid=w)
        s.wait_count(lambda c: c == 0, timeout=10, wid=w)
        # No box: the strip is the program's only window, and its close glyph still
        # ends the run.
        self.assertEqual(len(s.find_windows(e2e.STRIP_TITLE)), 1)
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        self.assertEqual(s.app_stderr(), "")
        # Nothing was started on demand, though a call that asks for it starts it.
        self.assertFalse(os.path.exists(mark))
        s.x(["dbus-send", "--session", "--dest=org.freedesktop.Notifications",
             "/org/freedesktop/Notifications", "org.freedesktop.Notifications.GetServerInformation"])
        e2e.poll(lambda: os.path.exists(mark), timeout=30, what="the service started on demand")

    def test_no_bus_starts_none(self):
        # No bus named and none in the runtime folder: libdbus would autolaunch one
        # through dbus-launch. The program runs no other program at all.
        s = e2e.TamzoSession()
        self._sessions.append(s)
        s.start(launch=False)
        s.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        s.settings = e2e.settings_text(moment(3)[0], **CLEAR)
        trace = os.path.join(s.folder, "execve.trace")
        # LeakSanitizer cannot run under ptrace; the sanitizer build's leak check is off here.
        asan = s.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        s.launch(env={"ASAN_OPTIONS": asan},
                 wrapper=["strace", "-f", "-qq", "-e", "trace=execve", "-o", trace])
        w = s.strip()
        s.wait_count(lambda c: c > 0, timeout=10, wid=w)
        s.wait_count(lambda c: c == 0, timeout=10, wid=w)
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        with open(trace) as f:
            runs = [line for line in f if "execve(" in line]
        self.assertEqual(len(runs), 1, "".join(runs))  # the program itself
        self.assertEqual(s.app_stderr(), "")


class NativeWaylandSession(weston.WestonSession):
    """weston with the strip as a native Wayland client, a private bus and dunst on
    XWayland (weston serves no layer-shell, where dunst would draw on Wayland)."""

    def _start(self):
        super()._start()
        self.bus, address = start_session_bus(self.folder, self._env, service_dirs=[])
        self._env["DBUS_SESSION_BUS_ADDRESS"] = address
        dunst_env = dict(self._env)
        dunst_env.pop("WAYLAND_DISPLAY", None)
        self.server = NotificationServer(self.folder, dunst_env).start()

    def _stop_compositor(self):
        server, bus = getattr(self, "server", None), getattr(self, "bus", None)
        if server is not None:
            server.stop()
        end_bus(bus)
        self.server = self.bus = None
        super()._stop_compositor()


class NativeWaylandTest(weston.WestonTestCase):
    session_class = NativeWaylandSession

    def test_notification_from_native_wayland(self):
        s = self.start()
        s.settings = e2e.settings_text(moment(3)[0])
        s.launch(platform="wayland")
        e2e.poll(lambda: s.server.displayed() >= 1, timeout=30, what="a notification")
        (first,) = s.server.history()
        self.assertEqual(first["appname"], "Tamzo")
        self.assertEqual(first["summary"], SUMMARY)
        s.check_running("after the notification")


if __name__ == "__main__":
    unittest.main()
