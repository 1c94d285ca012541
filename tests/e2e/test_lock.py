#!/usr/bin/env python3
"""Whoever holds the settings file's lock, a start and an exit end: a lock held from
outside, a copy stopped while it holds the lock, a signal or the display's loss while
the program waits for it; and a settings file that cannot be replaced, being a mount
point of its own, is still saved.

Every wait below is far shorter than the time the lock stays held: the program had
waited for as long as the lock was held, so each of them would end in a time-out."""

import fcntl
import glob
import os
import shutil
import signal
import subprocess
import time
import unittest

import harness as e2e
from test_endings import Manager

# Each copy's settings: (year, month, day, hour, min, sec, on top), (left, top). The
# places keep the strips clear of each other and of the settings dialog.
FIRST = ((2031, 1, 2, 3, 4, 5, 0), (640, 520))
SECOND = ((2039, 11, 22, 13, 44, 55, 1), (100, 600))
MIDDLE = ((2035, 6, 15, 12, 30, 30, 0), (500, 400))
BOUND = 20  # seconds: well over the program's bounds, well under a lock held for ever


def tamzo_section(settings, keys=e2e.SETTINGS_KEYS):
    """The [Tamzo] section of `settings` ((year, ..., on top), (left, top)), with only
    `keys`, in the program's order."""
    values = dict(zip(e2e.SETTINGS_KEYS, tuple(settings[0]) + tuple(settings[1])))
    return "[Tamzo]\n" + "".join("%s=%d\n" % (k, values[k]) for k in keys)


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def stop_library():
    library = os.environ.get("STOP_IN_FLOCK_LIB")
    if not library or not os.path.isfile(library):
        raise unittest.SkipTest("no stop_in_flock library: set STOP_IN_FLOCK_LIB")
    return library


class FolderLock:
    """An exclusive flock() on a folder, held from outside the program."""

    def __init__(self, folder):
        self.fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(self.fd, fcntl.LOCK_EX)

    def release(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


def lock_is_free(folder):
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except BlockingIOError:
        return False
    finally:
        os.close(fd)


class LockTest(e2e.TamzoTestCase):
    def prepare(self, text, in_place=False):
        """A session with the binary and the settings file in its folder; in place, the
        folder stays root's and the file is the user nobody's, who runs the program."""
        if in_place and os.geteuid() != 0:
            self.skipTest("writing in place is tried as the user nobody, which needs root")
        s = self.start(launch=False)
        s.binary = os.path.join(s.folder, "tamzo")
        shutil.copy2(e2e.tamzo_binary(), s.binary)
        self.write(s, text)
        s.in_place = in_place
        if in_place:
            os.chmod(s.folder, 0o755)
            for name in ("home", "runtime"):
                shutil.chown(os.path.join(s.folder, name), "nobody", "nogroup")
            shutil.chown(s.settings_path, "nobody", "nogroup")
        return s

    def run_copy(self, s, stop_at=None, main=True):
        """Starts the program in the session's folder; `stop_at` loads stop_in_flock to
        stop it at that moment. The main copy becomes s.app."""
        command = e2e.as_user([s.binary], "nobody") if s.in_place else [s.binary]
        env = dict(s._env, QT_QPA_PLATFORM="xcb")
        if stop_at:
            # Beside the binary, where `nobody` may read it too: the build folder may be
            # closed to other users.
            library = os.path.join(s.folder, "stop_in_flock.so")
            if not os.path.exists(library):
                shutil.copy2(stop_library(), library)
            env.update(LD_PRELOAD=library, STOP_IN_FLOCK=stop_at)
            # Under AddressSanitizer a library loaded ahead of its runtime is refused.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        s.app_log = os.path.join(s.folder, "tamzo.log")
        with open(s.app_log, "ab") as log:
            proc = subprocess.Popen(command, cwd=os.path.join(s.folder, "home"),
                                    stdout=subprocess.DEVNULL, stderr=log, env=env)
        if main:
            s.app = proc
        else:
            self.addCleanup(e2e.end_process, proc)
        return proc

    def hold_lock(self, s):
        lock = FolderLock(s.folder)
        self.addCleanup(lock.release)
        return lock

    def wait_stopped(self, proc):
        e2e.poll(lambda: process_state(proc.pid) == "T", timeout=BOUND, interval=0.01,
                 what="the program to stop in flock()")

    def write(self, s, text):
        with open(s.settings_path, "w") as f:
            f.write(text)

    def read(self, s):
        with open(s.settings_path) as f:
            return f.read()

    def end(self, s, ending, strip):
        if ending == "close glyph":
            s.click_in(strip, e2e.CLOSE_POINT)
        else:
            s.app.send_signal(getattr(signal, ending))

    def answer_boxes(self, s, count, known):
        for _ in range(count):
            box = s.wait_new_window("Tamzo", known, timeout=BOUND)
            known.add(box)
            s.key("Return")
            e2e.poll(lambda: box not in s.find_windows("Tamzo"), timeout=BOUND,
                     what="the box to close")

    def test_a_lock_held_from_outside_bounds_the_start_and_the_exit(self):
        # Without OnTop, Left and Top in the file, the run's settings differ from it.
        stored = tamzo_section(FIRST, e2e.TARGET_KEYS)
        for ending in ("close glyph", "SIGTERM"):
            for in_place in (False, True):
                with self.subTest(ending=ending, in_place=in_place):
                    s = self.prepare(stored, in_place)
                    lock = self.hold_lock(s)
                    self.run_copy(s)
                    strip = s.strip(timeout=BOUND)
                    sent = time.monotonic()
                    self.end(s, ending, strip)
                    if in_place and ending == "close glyph":
                        # Not to be written in place beside another writer: a failed
                        # write, one box for each window.
                        self.answer_boxes(s, 2, {strip})
                    elif in_place:
                        # Begun by a signal: no box, a line on stderr naming the file.
                        while s.app.poll() is None:
                            boxes = [b for b in s.find_windows("Tamzo") if b != strip]
                            self.assertEqual(boxes, [], "a box at an exit begun by a signal")
                            time.sleep(0.02)
                        print("MEASURED in place, lock held, SIGTERM to the end: %.3f s"
                              % (time.monotonic() - sent), flush=True)
                        self.assertIn("Unable to write to %s.\n" % s.settings_path,
                                      s.app_stderr())
                    self.assertEqual(s.wait_exit(timeout=BOUND), 0, s.app_stderr())
                    self.assertFalse(lock_is_free(s.folder))
                    run = tamzo_section((FIRST[0], e2e.START_PLACE))
                    self.assertEqual(self.read(s), stored if in_place else run)
                    lock.release()
                    s.stop()

    def test_a_copy_stopped_holding_the_lock_holds_up_no_other(self):
        for ending in ("close glyph", "SIGTERM"):
            with self.subTest(ending=ending):
                s = self.prepare(tamzo_section(SECOND))
                # Each copy reads its own settings at start.
                second = self.run_copy(s, stop_at="held-exclusive", main=False)
                known = {s.wait_new_window(e2e.STRIP_TITLE, set(), timeout=BOUND)}
                self.write(s, tamzo_section(FIRST))
                self.run_copy(s)
                strip = s.wait_new_window(e2e.STRIP_TITLE, known, timeout=BOUND)
                self.write(s, tamzo_section(MIDDLE))

                second.send_signal(signal.SIGTERM)
                self.wait_stopped(second)
                self.assertFalse(lock_is_free(s.folder), "stopped without the lock")
                self.end(s, ending, strip)
                self.assertEqual(s.wait_exit(timeout=BOUND), 0, s.app_stderr())
                self.assertEqual(self.read(s), tamzo_section(FIRST))

                os.kill(second.pid, signal.SIGCONT)
                self.assertEqual(second.wait(timeout=BOUND), 0)
                self.assertEqual(self.read(s), tamzo_section(SECOND))
                self.assertEqual(glob.glob(os.path.join(s.folder, ".TAMZO.CFG.*")), [])
                s.stop()

    def test_an_ending_during_a_wait_ends_the_run(self):
        # (when, what ends it, in place, exit status, the file afterwards). The program
        # is stopped in its first try that finds the lock held, the ending comes, and
        # it goes on. At start nothing is written; not even the keys it has read.
        stored = tamzo_section(FIRST, e2e.TARGET_KEYS)
        run = tamzo_section((FIRST[0], e2e.START_PLACE))
        cases = (
            ("start", "SIGTERM", False, 0, stored),
            ("start", "display lost", False, 1, stored),
            # At exit a signal also closes the boxes of the failed writes.
            ("exit", "SIGHUP", True, 0, stored),
            ("exit", "display lost", False, None, run),
        )
        for when, ending, in_place, status, text in cases:
            with self.subTest(when=when, ending=ending, in_place=in_place):
                s = self.prepare(stored, in_place)
                if when == "start":
                    self.hold_lock(s)
                    self.run_copy(s, stop_at="busy")
                else:
                    self.run_copy(s, stop_at="busy")
                    strip = s.strip(timeout=BOUND)
                    self.hold_lock(s)
                    s.click_in(strip, e2e.CLOSE_POINT)
                self.wait_stopped(s.app)
                if ending == "display lost":
                    s.xvfb.kill()
                    s.xvfb.wait(timeout=BOUND)
                else:
                    s.app.send_signal(getattr(signal, ending))
                os.kill(s.app.pid, signal.SIGCONT)
                got = s.wait_exit(timeout=BOUND)
                if status is not None:
                    self.assertEqual(got, status, s.app_stderr())
                self.assertEqual(self.read(s), text)
                s.stop()

    def test_a_session_save_with_the_lock_held_ends(self):
        stored = tamzo_section(FIRST, e2e.TARGET_KEYS)
        s = self.prepare(stored)
        manager = Manager(s._env)
        self.addCleanup(manager.stop)
        s.app = s.launch(env={"SESSION_MANAGER": manager.address})
        manager.wait("save-done 1")  # a manager saves every client that joins it
        strip = s.strip(timeout=BOUND)
        self.write(s, stored)
        self.hold_lock(s)
        manager.send("save")
        manager.wait("save-done 1", count=2, timeout=BOUND)
        self.assertEqual(self.read(s), tamzo_section((FIRST[0], e2e.START_PLACE)))
        self.assertIsNone(s.app.poll())
        s.click_in(strip, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=BOUND), 0, s.app_stderr())

    def test_a_settings_file_mounted_on_its_own_is_saved(self):
        if os.geteuid() != 0:
            self.skipTest("mount --bind needs root")
        stored = tamzo_section(FIRST, e2e.TARGET_KEYS)
        s = self.prepare(stored)
        source = os.path.join(s.folder, "home", "mounted.cfg")
        self.write(s, "")
        with open(source, "w") as f:
            f.write(stored)
        mount = subprocess.run(["mount", "--bind", source, s.settings_path],
                               capture_output=True, text=True)
        if mount.returncode != 0:
            self.skipTest("mount --bind refused here: %s" % mount.stderr.strip())
        try:
            self.run_copy(s)
            strip = s.strip(timeout=BOUND)
            s.click_in(strip, e2e.CLOSE_POINT)
            # A box would wait for its answer: the run ends only without one.
            self.assertEqual(s.wait_exit(timeout=BOUND), 0, s.app_stderr())
        finally:
            e2e.end_process(s.app)
            subprocess.run(["umount", s.settings_path], check=True)
        with open(source) as f:
            self.assertEqual(f.read(), tamzo_section((FIRST[0], e2e.START_PLACE)))


if __name__ == "__main__":
    unittest.main()
