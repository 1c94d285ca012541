"""What the Wayland compositor sessions (weston, mutter, sway) have in common: a private
folder and runtime, the compositor's process watched while the tests wait, Tamzo copied
in and started with the session's environment, X clients run on XWayland, the logs,
and the unittest base class that prints them when a test fails; and the target and
the count tolerance their tests share.

Each compositor's module says how it starts and ends its compositor, and what it can
show or do beyond this. Every process is ended by its process id, never by name.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from tamzo_toolbox.layout import START_PLACE, STRIP_TITLE
from tamzo_toolbox.screen import Shot, cells_to_count, read_cells
from tamzo_toolbox.settings import local_fields, read_settings, settings_text
from tamzo_toolbox.tamzo import tamzo_binary, wait_tamzo_exit
from tamzo_toolbox.xsession import end_process, poll, private_env, run_client

LEAD = 7000  # seconds from the settings file's writing to the target
STORED_PLACE = (300, 200)  # a place for the settings file, away from the start place
# Where the strip must stand with no stored place, and with one: each case's name, the
# stored Left and Top (None for none) and the place.
PLACE_CASES = (
    ("start position", None, None, START_PLACE),
    ("stored position", STORED_PLACE[0], STORED_PLACE[1], STORED_PLACE),
)


def ahead():
    """A target LEAD seconds from now: its local fields and its epoch time."""
    target = int(time.time()) + LEAD
    return local_fields(target), target


def plausible(count, target, launched):
    """Whether `count`, read before now, is a number the strip may show for the epoch
    time `target`: the time left at a tick between the epoch time `launched` and now,
    rounded either way."""
    now = time.time()
    return round(target - now) - 1 <= count <= round(target - launched) + 1


def read_env_dump(path):
    """The variables a session's start-up command wrote there with `env -0`."""
    with open(path, "rb") as f:
        return dict(item.decode().split("=", 1) for item in f.read().split(b"\0") if b"=" in item)


class CompositorSession:
    """A compositor with XWayland on a private runtime folder, and Tamzo started in it.

    A subclass names the compositor (`name`, also its folder's prefix), lists its own
    log files (`log_names`), starts it in _start() (which sets `compositor`, `_env`
    and may set `compositor_pid`) and ends it in _stop_compositor()."""

    name = "compositor"
    log_names = ()

    def __init__(self, settings=None):
        self.settings = settings
        self.folder = None
        self.compositor = None  # the process whose end is the session's end
        self.compositor_pid = None  # the compositor itself, when `compositor` is its parent
        self.app = None
        self.others = []  # other X programs started in the session
        self._env = None

    # -- start and stop --

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _private_env(self):
        """Makes the session's folder; the environment for its processes."""
        self.folder = tempfile.mkdtemp(prefix="tamzo-%s-" % self.name)
        return private_env(self.folder)

    def check_compositor(self):
        if self.compositor is not None and self.compositor.poll() is not None:
            raise RuntimeError(
                "%s exited with %s:\n%s" % (self.name, self.compositor.returncode, self.logs())
            )

    def _written(self, path):
        """A condition for poll(): the file is there, or the compositor is gone."""
        self.check_compositor()
        return os.path.exists(path)

    def _xwm_running(self):
        self.check_compositor()
        return "window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)

    def _as_user(self, command):
        """The command as the session's programs run; a subclass may hand it to
        another user."""
        return command

    def stop(self):
        for proc in [self.app] + self.others:
            end_process(proc, timeout=10)
        self.app = None
        self.others = []
        self._stop_compositor()
        self.compositor = None
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def _stop_compositor(self):
        end_process(self.compositor, timeout=10)

    def _await_compositor(self, timeout=30):
        """Waits for a compositor that has been asked to end; one that does not is
        sent SIGTERM, then its parent is ended."""
        if self.compositor is None:
            return
        try:
            self.compositor.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            if self.compositor_pid is not None:
                try:
                    os.kill(self.compositor_pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            end_process(self.compositor, timeout=10)

    def logs(self):
        text = ""
        for name in ("tamzo.log",) + tuple(self.log_names):
            try:
                with open(os.path.join(self.folder, name), "rb") as f:
                    text += "--- %s ---\n%s\n" % (name, f.read().decode(errors="replace")[-3000:])
            except (OSError, TypeError):
                pass
        return text

    # -- the program --

    @property
    def settings_path(self):
        return os.path.join(self.folder, "TAMZO.CFG")

    def stored(self):
        return read_settings(self.settings_path)

    def _write_settings(self):
        if self.settings is not None:
            with open(self.settings_path, "w") as f:
                f.write(self.settings)

    def launch(self):
        """Copies the binary beside the settings file and starts it in the session."""
        self._write_settings()
        return self._start_app(self._env)

    def _start_app(self, env):
        binary = tamzo_binary()
        if binary is None:
            raise unittest.SkipTest("no tamzo binary: set TAMZO_BIN")
        self.binary = os.path.join(self.folder, "tamzo")
        shutil.copy2(binary, self.binary)
        os.chmod(self.binary, 0o755)  # runnable by whichever user the session runs it as
        self.app_log = os.path.join(self.folder, "tamzo.log")
        self.launched_at = time.time()
        with open(self.app_log, "wb") as log:
            self.app = subprocess.Popen(
                self._as_user([self.binary]),
                cwd=os.path.join(self.folder, "home"),
                stdout=subprocess.DEVNULL,
                stderr=log,
                env=env,
            )
        return self.app

    def start_other(self, command):
        """Starts another X program in the session (ended at stop)."""
        proc = subprocess.Popen(
            self._as_user(command),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            env=self._env,
        )
        self.others.append(proc)
        return proc

    def check_running(self, doing):
        self.check_compositor()
        if self.app is not None and self.app.poll() is not None:
            raise RuntimeError(
                "tamzo exited with %s while %s:\n%s" % (self.app.returncode, doing, self.logs())
            )

    def wait_exit(self, timeout=30.0):
        return wait_tamzo_exit(self.app, timeout)

    # -- XWayland --

    def x(self, args, check=True):
        """Runs a client in the session's environment (an X one on XWayland, or the
        compositor's own); its standard output as text."""
        return run_client(self._as_user(args), self._env, check=check, timeout=30)

    def x_windows(self, title):
        """The shown X windows named `title`. A window manager that draws its frames in a
        client of its own (mutter 48) gives each frame the name of the window inside it:
        a window that holds another of the same name is that one's frame, and left out."""
        args = ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)]
        found = [int(w) for w in self.x(args, check=False).split()]
        if len(found) < 2:
            return found

        def children(wid):
            out = self.x(["xwininfo", "-children", "-id", str(wid)], check=False)
            return {int(c, 16) for c in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M)}

        return [w for w in found if not children(w) & (set(found) - {w})]

    def wait_x_window(self, title, known=(), timeout=30.0):
        """The one shown X window named `title` that is not among `known`."""

        def found():
            self.check_running("waiting for %r" % title)
            fresh = [w for w in self.x_windows(title) if w not in known]
            return fresh[0] if len(fresh) == 1 else None

        return poll(found, timeout=timeout, what="X window %r" % title)

    def x_geometry(self, wid):
        """Absolute (x, y, width, height) of a window's inside, or None once it is gone."""
        out = self.x(["xwininfo", "-id", str(wid)], check=False)
        fields = []
        for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            m = re.search(r"%s:\s+(-?\d+)" % name, out)
            if m is None:
                return None
            fields.append(int(m.group(1)))
        return tuple(fields)

    def x_origin(self, wid):
        g = self.x_geometry(wid)
        return g[:2] if g else None

    def wait_x_origin(self, wid, where, timeout=30.0):
        """Waits until the X window's inside has its top-left corner at `where`."""
        poll(
            lambda: self.x_origin(wid) == where,
            timeout=timeout,
            what=lambda: "the window at %s, not %s" % (where, self.x_origin(wid)),
        )

    def window_picture(self, wid):
        """A window's own picture on XWayland, or None."""
        blob = subprocess.run(
            self._as_user(["import", "-window", str(wid), "-depth", "8", "ppm:-"]),
            env=self._env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            timeout=30,
        ).stdout
        return Shot.from_ppm(blob) if blob else None

    def window_count(self, wid):
        """The count a window shows, from its own picture on XWayland, or None."""
        picture = self.window_picture(wid)
        return None if picture is None else cells_to_count(read_cells(picture, (0, 0)))


class CompositorTestCase(unittest.TestCase):
    """Gives each test the sessions it starts (of `session_class`, with start()'s
    arguments), ends them, and prints their logs when the test fails."""

    session_class = CompositorSession

    def setUp(self):
        self._sessions = []

    def start(self, *args, **kwargs):
        session = self.session_class(*args, **kwargs)
        self._sessions.append(session)
        return session.start()

    def launch_strip(self, where, session=None, **stored):
        """A session (start()'s keywords in `session`) with the strip counting to a
        target ahead() and holding `stored` (settings_text()'s on_top, left and top),
        launched; returns once the strip's X window stands at `where`: the session, the
        window and the target's epoch time."""
        fields, target = ahead()
        s = self.start(settings=settings_text(fields, **stored), **(session or {}))
        s.launch()
        w = s.wait_x_window(STRIP_TITLE)
        s.wait_x_origin(w, where)
        return s, w, target

    def tearDown(self):
        outcome = getattr(self, "_outcome", None)
        failed = outcome is not None and not getattr(outcome, "success", True)
        for session in self._sessions:
            if failed:
                print("\n" + session.logs())
            session.stop()
        self._sessions = []
