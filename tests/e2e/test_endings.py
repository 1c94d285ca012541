#!/usr/bin/env python3
"""Every way a run ends keeps what the user set: the close glyph, the signals a session
or a terminal sends, the loss of the display and a session manager's save and quit."""

import os
import signal
import socket
import subprocess
import threading
import time
import unittest

import harness as e2e

KEYS = set(e2e.SETTINGS_KEYS)
STORED = (2031, 1, 2, 3, 4, 5)
PLACE = (640, 520)  # clear of the settings dialog, which must not hide the count


def seconds_to(fields):
    return time.mktime(tuple(fields) + (0, 0, -1)) - time.time()


class Manager:
    """The test's XSMP session manager (xsmp_manager), read line by line."""

    def __init__(self, env):
        binary = os.environ.get("XSMP_MANAGER")
        if not binary or not os.path.isfile(binary):
            raise unittest.SkipTest("no session manager: set XSMP_MANAGER")
        self.proc = subprocess.Popen(
            [binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True
        )
        self.lines = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        first = e2e.poll(
            lambda: self.lines[:1], timeout=30, what="the session manager to listen"
        )[0]
        if not first.startswith("listening "):
            raise RuntimeError("session manager: %r" % first)
        self.address = first.split(" ", 1)[1]

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.strip())

    def count(self, event):
        return self.lines.count(event)

    def wait(self, event, count=1, timeout=30):
        e2e.poll(
            lambda: self.count(event) >= count,
            timeout=timeout,
            what=lambda: "%d x %r from the session manager; saw %s" % (count, event, self.lines),
        )

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        self._reader.join(timeout=10)
        self.proc.stdout.close()


class HeldDisplay:
    """A display of our own in front of the session's X server. A program that connects
    to it is held there, in the midst of Qt's start, until release() passes its
    connection on to the real server, byte for byte."""

    def __init__(self, real):
        self.real = "\0/tmp/.X11-unix/X" + real.lstrip(":")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        # An abstract name is taken or not, at once: no other server can have it.
        for number in range(700, 1000):
            try:
                self.sock.bind("\0/tmp/.X11-unix/X%d" % number)
                break
            except OSError:
                continue
        else:
            raise RuntimeError("no free display number")
        self.display = ":%d" % number
        self.sock.listen(4)
        self.connected = threading.Event()
        self._released = threading.Event()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.sock.accept()
            except OSError:
                return  # closed
            self.connected.set()
            threading.Thread(target=self._pass_on, args=(client,), daemon=True).start()

    def _pass_on(self, client):
        self._released.wait()
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(self.real)
        threading.Thread(target=self._pump, args=(server, client), daemon=True).start()
        self._pump(client, server)

    @staticmethod
    def _pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        finally:
            try:
                sink.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    def release(self):
        self._released.set()

    def close(self):
        self.sock.close()


class EndingsTest(e2e.TamzoTestCase):
    def start_stored(self):
        return self.start(
            settings=e2e.settings_text(STORED, on_top=False, left=PLACE[0], top=PLACE[1]),
            launch=False,
        )

    def type_day(self, s, w, day):
        """Opens the settings, types `day` into the day field and waits until the strip
        counts toward it: from then on the program holds the new target."""
        if not s.find_windows(e2e.SETTINGS_TITLE):
            s.click_in(w, e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        s.click_in(d, e2e.spin_point("Day"))
        s.key("End", "BackSpace", "BackSpace")
        s.type_text(str(day))
        target = STORED[:2] + (day,) + STORED[3:]
        s.wait_count(lambda c: abs(c - seconds_to(target)) <= 3, timeout=30, wid=w)
        return d

    def press_ok(self, s, d):
        s.click_in(d, e2e.OK_BUTTON)
        s.wait_window_gone(e2e.SETTINGS_TITLE, timeout=30)

    def run_with_day_typed(self, day, dialog_open):
        """A run from the stored settings with `day` typed into the settings dialog,
        which is left open or closed with OK: the session and the strip's window."""
        s = self.start_stored()
        s.launch()
        w = s.strip()
        d = self.type_day(s, w, day)
        if not dialog_open:
            self.press_ok(s, d)
        return s, w

    def read_keys(self, s):
        with open(s.settings_path) as f:
            return e2e.parse_ini(f.read()).get("Tamzo", {})

    def assert_saved(self, s, day):
        keys = self.read_keys(s)
        self.assertEqual(set(keys), KEYS, keys)
        want = dict(zip(e2e.TARGET_KEYS, STORED))
        want.update(Day=day, OnTop=0, Left=PLACE[0], Top=PLACE[1])
        self.assertEqual({k: int(v) for k, v in keys.items()}, want)

    def test_signals_end_the_run_normally(self):
        # (signal, settings dialog still open when it comes)
        cases = (
            ("SIGTERM", False),
            ("SIGHUP", False),
            ("SIGINT", False),
            ("SIGTERM", True),
        )
        for day, (name, dialog_open) in enumerate(cases, start=10):
            with self.subTest(signal=name, dialog_open=dialog_open):
                s, _ = self.run_with_day_typed(day, dialog_open)
                s.app.send_signal(getattr(signal, name))
                self.assertEqual(s.wait_exit(timeout=30), 0, s.app_stderr())
                self.assert_saved(s, day)
                s.stop()

    def test_a_signal_while_qt_starts_ends_the_run_normally(self):
        # The program is held while it connects to the display, inside Qt's start: the
        # signal comes then, waits, and ends the run through the normal exit as soon as
        # the loop runs.
        s = self.start_stored()
        held = HeldDisplay(s.display)
        self.addCleanup(held.close)
        # (The program draws without shared memory, so no file descriptor travels
        # beside the bytes, which the held display would not carry.)
        s.launch(env={"DISPLAY": held.display})
        self.assertTrue(held.connected.wait(timeout=60), "the program did not connect")
        s.app.send_signal(signal.SIGTERM)
        held.release()
        self.assertEqual(s.wait_exit(timeout=60), 0, s.app_stderr())
        self.assert_saved(s, STORED[2])

    def test_a_hang_up_ignored_at_start_stays_ignored(self):
        # Started as nohup starts it: SIGHUP ignored, inherited from the parent.
        s = self.start_stored()
        previous = signal.signal(signal.SIGHUP, signal.SIG_IGN)
        try:
            s.launch()
        finally:
            signal.signal(signal.SIGHUP, previous)
        w = s.strip()
        s.app.send_signal(signal.SIGHUP)
        # Still taking input after the hang-up: the new day is counted and then saved.
        self.press_ok(s, self.type_day(s, w, 21))
        self.assertIsNone(s.app.poll())
        s.app.send_signal(signal.SIGTERM)
        self.assertEqual(s.wait_exit(timeout=30), 0, s.app_stderr())
        self.assert_saved(s, 21)

    def test_a_failed_write_at_a_signal_is_told_on_stderr_without_a_box(self):
        # Nobody answers a box at logout: the exit a signal begins shows none, and tells
        # each window's failed write on stderr, naming the file.
        s = self.start_stored()
        s.launch()
        w = s.strip()
        os.chmod(s.settings_path, 0o444)  # refused without its write bit, for root too
        s.app.send_signal(signal.SIGTERM)
        while s.app.poll() is None:
            boxes = [b for b in s.find_windows("Tamzo") if b != w]
            self.assertEqual(boxes, [], "a box at an exit begun by a signal")
            time.sleep(0.02)
        self.assertEqual(s.wait_exit(timeout=30), 0)
        line = "Unable to write to %s.\n" % s.settings_path
        self.assertEqual(s.app_stderr().count(line), 2, s.app_stderr())
        with open(s.settings_path) as f:
            self.assertEqual(
                f.read(), e2e.settings_text(STORED, on_top=False, left=PLACE[0], top=PLACE[1])
            )

    def test_lost_display_still_saves(self):
        # (settings dialog still open when the X server goes)
        for day, dialog_open in ((20, False), (21, True)):
            with self.subTest(dialog_open=dialog_open):
                s, _ = self.run_with_day_typed(day, dialog_open)
                s.xvfb.kill()
                s.xvfb.wait(timeout=30)
                # Qt ends the program itself, with status 1, once it sees the loss.
                status = s.wait_exit(timeout=60)
                self.assertIn("X11 connection broke", s.app_stderr())
                self.assertEqual(status, 1)
                self.assert_saved(s, day)
                s.stop()

    def start_managed(self):
        s = self.start_stored()
        manager = Manager(s._env)
        self.addCleanup(manager.stop)
        s.launch(env={"SESSION_MANAGER": manager.address})
        manager.wait("registered")
        # A manager saves every client that joins it.
        manager.wait("save-done 1")
        return s, manager, s.strip()

    def test_session_save_writes_and_the_run_goes_on(self):
        s, manager, w = self.start_managed()
        self.assert_saved(s, STORED[2])

        self.press_ok(s, self.type_day(s, w, 25))
        manager.send("save")
        manager.wait("save-done 1", count=2)
        self.assert_saved(s, 25)
        self.assertIsNone(s.app.poll())
        self.assertEqual(s.strip(), w)

        # The run goes on and later edits reach the file at its end.
        self.press_ok(s, self.type_day(s, w, 26))
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=30), 0)
        self.assert_saved(s, 26)

    def test_session_logout_ends_the_run_normally(self):
        # (settings dialog still open at the logout)
        for day, dialog_open in ((27, False), (28, True)):
            with self.subTest(dialog_open=dialog_open):
                s, manager, w = self.start_managed()
                d = self.type_day(s, w, day)
                if not dialog_open:
                    self.press_ok(s, d)
                manager.send("logout")
                manager.wait("save-done 1", count=2)
                self.assert_saved(s, day)
                manager.send("die")
                self.assertEqual(s.wait_exit(timeout=30), 0, s.app_stderr())
                self.assert_saved(s, day)
                manager.wait("closed")
                s.stop()

    def test_drag_then_close_glyph_saves_the_new_place(self):
        s = self.start_stored()
        s.launch()
        w = s.strip()
        g = s.geometry(w)
        where = (PLACE[0] - 57, PLACE[1] + 131)
        s.drag(
            (g.x + e2e.TITLE_POINT[0], g.y + e2e.TITLE_POINT[1]),
            (-57, 131),
            lambda: s.frame_geometry(s.strip()).origin == where,
        )
        s.click_in(s.strip(), e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=30), 0)
        keys = self.read_keys(s)
        self.assertEqual((int(keys["Left"]), int(keys["Top"])), where)

    def test_close_glyph_does_nothing_while_the_settings_are_open(self):
        s = self.start()
        w = s.strip()
        # Out from under the place where the dialog opens.
        g = s.geometry(w)
        where = (g.x + 400, g.y + 300)
        s.drag(
            (g.x + e2e.TITLE_POINT[0], g.y + e2e.TITLE_POINT[1]),
            (400, 300),
            lambda: s.frame_geometry(s.strip()).origin == where,
        )
        s.click_in(w, e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        s.click_in(w, e2e.CLOSE_POINT)
        # The click goes to the X server before the one on OK: by the time the dialog
        # has gone, the program has seen it and let it pass.
        self.press_ok(s, d)
        self.assertIsNone(s.app.poll())
        self.assertEqual(s.strip(), w)
        self.assertFalse(os.path.exists(s.settings_path))
        # The glyph works again once the dialog is gone.
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=30), 0)
        keys = self.read_keys(s)
        self.assertEqual((int(keys["Left"]), int(keys["Top"])), where)


if __name__ == "__main__":
    unittest.main()
