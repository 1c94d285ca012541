"""The strip's LED cells as the X server gets them: the screen probe (toolbox/x11/
screen_probe.cpp) watches through the DAMAGE extension and reports each drawing of a
strip the moment it reaches the server, however slowly the test runs, with the cells
where they changed; and the window manager's ping, which tells that a program's event
loop has run since."""

import itertools
import os
import subprocess
import threading
import time

from .screen import CELLS, Shot, cells_to_count, read_cells

# The probe reports the cells' rectangle from cell 0's corner, (6, 17) in the strip.
_CELLS_SIZE = (9 * (CELLS - 1) + 8, 12)
_CELLS_ORIGIN = (-6, -17)


def probe_binary():
    """SCREEN_PROBE, or the probe of the default build folder when run by hand."""
    binary = os.environ.get("SCREEN_PROBE")
    if not binary:
        here = os.path.dirname(os.path.abspath(__file__))
        binary = os.path.join(here, "..", "..", "build", "toolbox", "screen_probe")
    if not os.path.isfile(binary):
        raise RuntimeError("no screen probe at %s: set SCREEN_PROBE" % binary)
    return binary


class Frame:
    """One picture of a strip's cells: the top-level window that showed it, the moment
    (time.monotonic()) the server had it, the glyph of each cell and the number."""

    def __init__(self, window, when, cells):
        self.window = window
        self.when = when
        self.cells = cells
        self.count = cells_to_count(cells)

    def __repr__(self):
        return "Frame(%#x, %.3f, %s)" % (self.window, self.when, self.count)


class ScreenProbe:
    """The probe on a session's display. Started before the program it watches."""

    def __init__(self, env, timeout=30.0):
        self.frames = []
        # (window, moment) of every drawing of a strip: a frame, or a drawing that left
        # the cells as they were (the strip draws each tick, also one at the same count).
        self.drawings = []
        self._pongs = {}
        self._tokens = itertools.count(1)
        self._changed = threading.Condition()
        self._proc = subprocess.Popen(
            [probe_binary()],
            env=env,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
            bufsize=1,
        )
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._ready = threading.Event()
        self._reader.start()
        if not self._ready.wait(timeout):
            self.stop()
            raise RuntimeError("the screen probe did not start")

    def _read(self):
        for line in self._proc.stdout:
            kind, *fields = line.split()
            with self._changed:
                if kind == "ready":
                    self._ready.set()
                elif kind == "frame":
                    pixels = bytes.fromhex(fields[2])
                    shot = Shot(_CELLS_SIZE[0], _CELLS_SIZE[1], pixels)
                    cells = read_cells(shot, _CELLS_ORIGIN)
                    self.frames.append(Frame(int(fields[0]), float(fields[1]), cells))
                    self.drawings.append((int(fields[0]), float(fields[1])))
                elif kind == "drawn":
                    self.drawings.append((int(fields[0]), float(fields[1])))
                elif kind == "pong":
                    self._pongs[int(fields[0])] = float(fields[1])
                elif kind == "synced":
                    self._pongs[int(fields[0])] = True
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def stop(self):
        if self._proc.poll() is None:
            self._proc.stdin.close()
            try:
                self._proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
        self._reader.join(timeout=10)
        self._proc.stdout.close()

    def _wait(self, found, timeout, what):
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                value = found()
                if value is not None:
                    return value
                left = deadline - time.monotonic()
                if left <= 0 or self._proc.poll() is not None and not self._reader.is_alive():
                    raise AssertionError(
                        "timed out after %.1f s waiting for %s; frames seen: %s"
                        % (timeout, what, self.frames[-5:])
                    )
                self._changed.wait(min(left, 0.5))

    def wait_frame(self, accept, since=0, timeout=30.0, what="a frame"):
        """The first frame from the `since`th on that accept(frame) takes; waits for it."""

        def found():
            return next((f for f in self.frames[since:] if accept(f)), None)

        return self._wait(found, timeout, what)

    def first_drawn(self, since=0, timeout=30.0):
        """The first frame from the `since`th on in which every cell shows a glyph."""
        return self.wait_frame(lambda f: None not in f.cells, since, timeout, "the first frame")

    def next_count(self, accept=lambda c: True, timeout=30.0):
        """Waits for a frame, later than any seen so far, showing a number accept() takes:
        the next tick that changes what the strip shows."""
        since = len(self.frames)
        return self.wait_frame(
            lambda f: f.count is not None and accept(f.count), since, timeout, "the next count"
        )

    def wait_drawings(self, more, window=None, timeout=30.0):
        """Waits until the strips (the top-level `window` alone, where given) have been
        drawn `more` times after every drawing the server had before the call."""
        self.sync(timeout)

        def drawn():
            return sum(1 for w, _ in self.drawings if window is None or w == window)

        goal = drawn() + more
        self._wait(
            lambda: True if drawn() >= goal else None,
            timeout,
            "%d more drawing(s) of %s" % (more, "a strip" if window is None else hex(window)),
        )

    def sync(self, timeout=30.0):
        """Returns once every frame the server had drawn before the call is in
        self.frames."""
        token = next(self._tokens)
        self._proc.stdin.write("sync %d\n" % token)
        self._proc.stdin.flush()
        self._wait(lambda: self._pongs.get(token), timeout, "the probe to catch up")

    def wm_sync(self, timeout=30.0):
        """Returns once the window manager has handled all it was sent before the call:
        it answers a request for a window's frame extents, in its turn."""
        token = next(self._tokens)
        self._proc.stdin.write("wm-sync %d\n" % token)
        self._proc.stdin.flush()
        self._wait(lambda: self._pongs.get(token), timeout, "the window manager's answer")

    def ping(self, wid, timeout=30.0):
        """Pings the client window `wid` and waits for its answer: the program's event
        loop has handled everything that reached it before. Returns the moment of the
        answer (time.monotonic())."""
        token = next(self._tokens)
        self._proc.stdin.write("ping %d %d\n" % (wid, token))
        self._proc.stdin.flush()
        return self._wait(lambda: self._pongs.get(token), timeout, "the answer to a ping")
