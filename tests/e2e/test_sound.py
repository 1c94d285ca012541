#!/usr/bin/env python3
"""The alarm's sound at the end of a countdown, heard from a real sound server:
PulseAudio with a null sink whose monitor is recorded, beside a real notification
server on a private D-Bus session bus. Where the server plays the sound a notification
names (GNOME's notification-daemon says so), the program leaves it to the server; where
it does not (dunst) or where there is none, the program plays it itself, once, and tells
the server to play none.

Who played is told by the sound server's list of clients: the program connects to it
only to play, and stays connected while the sound lasts (about six seconds)."""

import os
import shutil
import socket
import time
import unittest

import harness as e2e
from harness.notifications import BusMonitor, NotifySession, SoundingNotificationServer
from harness.notifications import notify_arguments
from tamzo_toolbox.xsession import private_folder

APP_ID = "org.example.Tamzo"
CLEAR = dict(left=600, top=500)
# The theme's alarm-clock-elapsed: six beeps a second apart, 5.5 s from first to last.
ALARM_SECONDS = (4.5, 7.0)
# One playing of it: beeps less than this far apart are one sound.
BRIDGE = 0.8


class SoundTest(e2e.TamzoTestCase):
    def start_sound(self, lead, server=True, monitor=True, env=None):
        """A session with a sound server, the notification server `server` (dunst when
        True, none when False) and the program counting to a target `lead` s ahead."""
        s = NotifySession(server=server, sound=True)
        self._sessions.append(s)
        s.start(launch=False)
        self.monitor = BusMonitor(s.folder, s.env) if monitor else None
        if monitor:
            self.addCleanup(self.monitor.stop)
        target = int(time.time()) + lead + 1
        self.target = target
        s.settings = e2e.settings_text(e2e.local_fields(target), **CLEAR)
        s.launch(env=dict({"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}, **(env or {})))
        return s

    def watch_players(self, s, until):
        """The process ids seen connected to the sound server, polled until `until`
        (epoch seconds) has passed."""
        seen = set()

        def look():
            seen.update(s.sound.client_pids())
            return time.time() >= until

        e2e.poll(look, timeout=until - time.time() + 30, interval=0.1, what="the watch's end")
        return seen

    def one_alarm(self, s):
        """Waits until the recording holds the alarm played out and a silence after it;
        checks that it played once."""
        def played():
            found = s.sound.sounds(bridge=BRIDGE)
            return found if found and s.sound.recorded() - found[-1][1] > 2 * BRIDGE else None

        stretches = e2e.poll(played, timeout=self.target - time.time() + 30,
                             what="the alarm on the sound server")
        self.assertEqual(len(stretches), 1, stretches)
        start, end = stretches[0]
        self.assertTrue(ALARM_SECONDS[0] <= end - start <= ALARM_SECONDS[1], stretches)

    def notify_hints(self):
        e2e.poll(lambda: self.monitor.calls(), timeout=15, what="the Notify call")
        (call,) = self.monitor.calls()
        return notify_arguments(call)["hints"]

    def test_server_without_sound_the_program_plays_it(self):
        s = self.start_sound(3)
        players = self.watch_players(s, self.target + 3)
        self.assertIn(s.app.pid, players)
        self.assertEqual(self.notify_hints(), {"desktop-entry": APP_ID, "suppress-sound": True})
        # Once, whole.
        self.one_alarm(s)
        # And the run ends as ever, the sound's connection closed with it.
        s.click_in(s.strip(), e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        self.assertEqual(s.app_stderr(), "")

    def test_server_that_plays_sounds_is_left_to_play_it(self):
        # notification-daemon says it plays the sound a notification names: the program
        # names it and plays nothing itself, so nothing can play twice.
        s = self.start_sound(3, server=SoundingNotificationServer)
        players = self.watch_players(s, self.target + 3)
        self.assertNotIn(s.app.pid, players)
        self.assertEqual(self.notify_hints(),
                         {"desktop-entry": APP_ID, "sound-name": "alarm-clock-elapsed"})
        # (This server only says so: it plays nothing here, and so the sink stays silent.)
        e2e.poll(lambda: s.sound.recorded() > self.target + 3 - s.sound.recording_from,
                 timeout=30, what="the recording past the alarm's time")
        self.assertEqual(s.sound.sounds(bridge=BRIDGE), [])

    def test_no_notification_service_still_heard(self):
        s = self.start_sound(3, server=False)
        players = self.watch_players(s, self.target + 3)
        self.assertIn(s.app.pid, players)
        self.one_alarm(s)
        w = s.strip()
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)

    def test_countdown_that_never_ends_connects_to_no_sound_server(self):
        s = NotifySession(sound=True)
        self._sessions.append(s)
        s.start(launch=False)
        s.settings = e2e.settings_text(e2e.local_fields(int(time.time()) + 86400), **CLEAR)
        trace = os.path.join(s.folder, "connect.trace")
        # LeakSanitizer cannot run under ptrace; the sanitizer build's leak check is off here.
        asan = s.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        s.launch(env={"ASAN_OPTIONS": asan},
                 wrapper=["strace", "-f", "-qq", "-e", "trace=connect", "-o", trace])
        w = s.strip()
        s.let_ticks(3, w)
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        with open(trace) as f:
            calls = f.read()
        # The trace saw the run's own connections (the X server's, the bus's)...
        self.assertIn("connect(", calls)
        # ...and none to the sound server.
        self.assertNotIn(s.sound.socket, calls)
        self.assertEqual(s.sound.sounds(bridge=BRIDGE), [])

    def test_sound_server_that_never_answers_costs_nothing(self):
        # A socket that takes connections into its backlog and never says a word: the
        # sound's connection waits there for ever.
        folder = private_folder("tamzo-mute-")
        self.addCleanup(shutil.rmtree, folder, True)
        mute = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(mute.close)
        path = os.path.join(folder, "native")
        mute.bind(path)
        mute.listen(16)
        s = self.start_sound(3, env={"PULSE_SERVER": "unix:" + path})
        w = s.strip()
        # The notice goes out at the moment, as with any sound server.
        e2e.poll(lambda: self.monitor.calls(), timeout=15, what="the Notify call")
        # The strip goes on ticking, 0 each second, drawn on time.
        s.wait_count(lambda c: c == 0, timeout=10, wid=w)
        s.let_ticks(2, w)
        # And the exit is not held: the close glyph ends the run at once, status 0.
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        self.assertEqual(s.app_stderr(), "")


if __name__ == "__main__":
    unittest.main()
