"""Tamzo on a private X session: the real binary copied into a fresh folder (its
settings file lives beside it), started there, looked at with the X utilities and
driven with XTest through xdotool.
"""

import grp
import os
import pwd
import re
import shutil
import subprocess
import time
import unittest

from .layout import STRIP_TITLE
from .screen import count_shown
from .probe import ScreenProbe
from .xsession import WindowGone, XSession, as_user, drag_by_pointer, end_process, poll


def tamzo_binary():
    """TAMZO_BIN, or the binary of the default build folder when run by hand."""
    binary = os.environ.get("TAMZO_BIN")
    if not binary:
        here = os.path.dirname(os.path.abspath(__file__))
        binary = os.path.join(here, "..", "..", "build", "app", "tamzo")
    return binary if os.path.isfile(binary) else None


def copy_program(binary, folder):
    """Copies the program into `folder`, with the translations that lie beside it, as an
    installation keeps them together; returns the copy's path."""
    copy = os.path.join(folder, "tamzo")
    shutil.copy2(binary, copy)
    translations = os.path.join(os.path.dirname(os.path.abspath(binary)), "translations")
    if os.path.isdir(translations):
        shutil.copytree(translations, os.path.join(folder, "translations"), dirs_exist_ok=True)
    return copy


def wait_tamzo_exit(app, timeout):
    """The program's exit status once it has ended; a test failure if it has not
    within `timeout` seconds."""
    try:
        return app.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError("tamzo still running after %.1f s" % timeout)


class Geometry:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    @property
    def origin(self):
        return (self.x, self.y)

    @property
    def size(self):
        return (self.width, self.height)

    def __repr__(self):
        return "Geometry(%d, %d, %dx%d)" % (self.x, self.y, self.width, self.height)


class TamzoSession(XSession):
    """One private X display with openbox (unless `wm` is false), and Tamzo started on it
    from a temp folder."""

    folder_prefix = "tamzo-e2e-"

    def __init__(
        self, screen=(1024, 768), dpi=None, settings=None, user=None, program=None, wm=True
    ):
        super().__init__(screen=screen, dpi=dpi, wm=wm)
        self.program = program  # the binary to run; tamzo_binary() when None
        self.settings = settings
        self.user = user  # run the program as this user instead of the test's own
        self.app = None
        self.screen_probe = None

    def watch(self):
        """The screen probe on this display, started at the first call: it sees every
        frame of a strip from then on."""
        if self.screen_probe is None:
            self.screen_probe = ScreenProbe(self.env)
        return self.screen_probe

    # -- start and stop --

    def start(self, launch=True, watch=False):
        super().start()
        if launch or watch:
            try:
                if watch:
                    self.watch()
                if launch:
                    self.launch()
            except BaseException:
                self.stop()
                raise
        return self

    def launch(self, env=None, wrapper=()):
        """Copies the binary into the folder, writes the settings file, starts it;
        `env` adds variables to its environment, `wrapper` is a command that runs it
        (strace, say)."""
        binary = self.program or tamzo_binary()
        if binary is None:
            raise unittest.SkipTest("no tamzo binary: set TAMZO_BIN")
        self.binary = copy_program(binary, self.folder)
        if self.settings is not None:
            with open(self.settings_path, "w") as f:
                f.write(self.settings)
        command = list(wrapper) + [self.binary]
        if self.user is not None:
            command = self._as_user(command)
        self.app_log = os.path.join(self.folder, "tamzo.log")
        self.launched_at = time.time()
        self.launched_monotonic = time.monotonic()
        with open(self.app_log, "wb") as log:
            self.app = self.run_binary(command, env, log)
        return self.app

    def run_binary(self, command, env=None, log=subprocess.DEVNULL):
        """Starts `command` (the copied binary, wrapped or not) on the display, from a
        folder that is not the binary's; `env` adds variables to its environment."""
        return subprocess.Popen(
            command,
            cwd=os.path.join(self.folder, "home"),  # not the binary's folder
            stdout=subprocess.DEVNULL,
            stderr=log,
            env=dict(self.env, QT_QPA_PLATFORM="xcb", **(env or {})),
        )

    def start_copy(self, user):
        """One more copy of the program, from the binary already in the folder, run as
        `user` (the folder is left as it is); ended by the caller."""
        return self.run_binary(as_user([self.binary], user))

    def _as_user(self, command):
        """Hands the folder to self.user and wraps the command so that it runs as that
        user. The X server runs without authorisation and takes the user's connection
        on its local socket."""
        group = grp.getgrgid(pwd.getpwnam(self.user).pw_gid).gr_name
        for name in ("", "home", "runtime"):
            shutil.chown(os.path.join(self.folder, name), self.user, group)
        os.chmod(self.folder, 0o755)
        return as_user(command, self.user)

    @property
    def settings_path(self):
        return os.path.join(self.folder, "TAMZO.CFG")

    def stop(self):
        end_process(self.app)
        self.app = None
        if self.screen_probe is not None:
            self.screen_probe.stop()
            self.screen_probe = None
        super().stop()

    def app_stderr(self):
        try:
            with open(self.app_log, "rb") as f:
                return f.read().decode(errors="replace")
        except (OSError, AttributeError):
            return ""

    # -- X queries --

    def find_windows(self, title, visible=True):
        """Client windows whose name is exactly `title`."""
        args = ["xdotool", "search"]
        if visible:
            args.append("--onlyvisible")
        args += ["--name", "^%s$" % re.escape(title)]
        out = self.x(args, check=False)
        return [int(line) for line in out.split()]

    def wait_window(self, title, timeout=10.0, visible=True):
        def found():
            if self.app is not None and self.app.poll() is not None:
                raise RuntimeError(
                    "tamzo exited with %s while waiting for %r:\n%s"
                    % (self.app.returncode, title, self.app_stderr())
                )
            # Exactly one window of that name, so that a window on its way out
            # while its replacement comes up is never taken.
            shown = self.find_windows(title, visible)
            # Qt's hidden client leader window bears the application's name, which is
            # the strip's title too; it has no WM_CLASS.
            every = [
                w
                for w in self.find_windows(title, visible=False)
                if "WM_CLASS(" in self.prop(w, "WM_CLASS")
            ]
            return shown[0] if len(shown) == 1 and len(every) == 1 else None

        return poll(found, timeout=timeout, what="window %r" % title)

    def wait_new_window(self, title, known, timeout=10.0):
        """A shown window named `title` that is not among the window ids `known`; waits
        until there is exactly one."""

        def found():
            if self.app is not None and self.app.poll() is not None:
                raise RuntimeError(
                    "tamzo exited with %s while waiting for a new %r"
                    % (self.app.returncode, title)
                )
            fresh = [w for w in self.find_windows(title) if w not in known]
            return fresh[0] if len(fresh) == 1 else None

        return poll(found, timeout=timeout, what="a new window %r" % title)

    def wait_window_gone(self, title, timeout=10.0):
        poll(lambda: not self.find_windows(title), timeout=timeout, what="%r to close" % title)

    def _xwininfo(self, args):
        try:
            return self.x(["xwininfo"] + args)
        except RuntimeError as e:
            if "Bad Window" in str(e) or "Bad Drawable" in str(e):
                raise WindowGone(str(e)) from None
            raise

    def _wininfo(self, wid):
        out = self._xwininfo(["-id", str(wid)])

        def field(name):
            return int(re.search(r"%s:\s+(-?\d+)" % re.escape(name), out).group(1))

        return out, field

    def geometry(self, wid):
        """Absolute position and size of a window's inside."""
        _, field = self._wininfo(wid)
        return Geometry(
            field("Absolute upper-left X"),
            field("Absolute upper-left Y"),
            field("Width"),
            field("Height"),
        )

    def steady(self, wid, frame=False):
        """A screenshot of the window's inside (or, with `frame`, of its frame's
        outside) that came twice: no paint was under way in it. Twice, not twice in a
        row, so that a blinking text cursor does not keep it from ever coming."""
        seen = []

        def again():
            where = self.frame_geometry(wid) if frame else self.geometry(wid)
            shot = self.screenshot(where)
            key = (where.x, where.y, where.width, where.height, shot.ppm())
            if key in seen:
                return shot
            seen.append(key)
            return None

        return poll(again, timeout=30, interval=0.2, what="a steady picture")

    def parent(self, wid):
        out = self._xwininfo(["-tree", "-id", str(wid)])
        root = int(re.search(r"Root window id:\s+(0x[0-9a-f]+)", out).group(1), 16)
        parent = int(re.search(r"Parent window id:\s+(0x[0-9a-f]+)", out).group(1), 16)
        return parent, root

    def frame(self, wid):
        """The top-level window that holds a client: openbox's frame, or the client
        itself when nothing reparented it."""
        while True:
            parent, root = self.parent(wid)
            if parent == root:
                return wid
            wid = parent

    def frame_geometry(self, wid):
        """Outer position and size of the frame, border included."""
        out, field = self._wininfo(self.frame(wid))
        border = field("Border width")
        return Geometry(
            field("Absolute upper-left X") - border,
            field("Absolute upper-left Y") - border,
            field("Width") + 2 * border,
            field("Height") + 2 * border,
        )

    def prop(self, wid, name):
        return self.x(["xprop", "-id", str(wid), name], check=False)

    def window_pid(self, wid):
        m = re.search(r"=\s*(\d+)", self.prop(wid, "_NET_WM_PID"))
        return int(m.group(1)) if m else None

    def net_wm_state(self, wid):
        out = self.prop(wid, "_NET_WM_STATE")
        return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))

    def wm_state(self, wid):
        """'Normal', 'Iconic', 'Withdrawn' or None."""
        m = re.search(r"window state:\s+(\w+)", self.prop(wid, "WM_STATE"))
        return m.group(1) if m else None

    def frame_extents(self, wid):
        """(left, right, top, bottom) from _NET_FRAME_EXTENTS, or None."""
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", self.prop(wid, "_NET_FRAME_EXTENTS"))
        return tuple(int(v) for v in m.groups()) if m else None

    # -- input --

    def xdotool(self, *args):
        self.x(["xdotool"] + [str(a) for a in args])

    def move_to(self, x, y):
        self.xdotool("mousemove", "--sync", x, y)

    def click_at(self, x, y, button=1):
        self.move_to(x, y)
        self.xdotool("click", button)

    def click_in(self, wid, point):
        g = self.geometry(wid)
        self.click_at(g.x + point[0], g.y + point[1])

    def drag(self, start, delta, arrived=None, over=None, steps=8):
        """Presses at the absolute point `start`, moves by `delta` in steps, releases:
        once arrived() holds, where given (see drag_by_pointer). With `over`, the client
        window pressed on, the motions wait until the program has handled the press and
        the window manager what the program asked of it then, so that a move asked for
        there has begun."""
        drag_by_pointer(
            self.move_to,
            lambda: self.xdotool("mousedown", 1),
            lambda: self.xdotool("mouseup", 1),
            start,
            delta,
            arrived,
            over and (lambda: self.handled(over, window_manager=True)),
            steps=steps,
        )

    def handled(self, wid=None, window_manager=False):
        """Returns once the program's event loop has handled all that reached it so far:
        the input already sent, say (the window manager's ping, answered by the loop);
        with `window_manager`, once the window manager too has handled what the program
        asked of it by then."""
        if wid is None:
            wid = self.strip()
        self.watch().ping(wid)
        if window_manager and self.wm:
            self.watch().wm_sync()

    def let_ticks(self, count, wid=None):
        """Returns once the strip has drawn `count` ticks that began after the call: it
        draws each tick, also one that shows the same number, and nothing else on its
        own. A drawing the program still owed from before is out first: the event loop
        answers the second ping only after the turn in which it answered the first, and
        that turn drew whatever was due."""
        if wid is None:
            wid = self.strip()
        self.handled(wid)
        self.handled(wid)
        self.watch().wait_drawings(count, self.frame(wid))

    def let_tick(self, wid=None):
        """Returns once the strip has had a tick since the call."""
        self.let_ticks(1, wid)

    def key(self, *keys):
        self.xdotool("key", "--delay", 30, *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", 30, text)

    # -- the strip --

    def strip(self, timeout=30.0):
        return self.wait_window(STRIP_TITLE, timeout)

    def read_count(self, wid=None):
        """The number the LED cells show, or None when they show no valid number."""
        wid = wid or self.strip()
        origin = self.geometry(wid).origin
        return count_shown(self.screenshot(), origin)

    def wait_count(self, accept, timeout=10.0, wid=None):
        """Polls the LED cells until accept(count) holds; returns the count."""
        last = []

        def check():
            count = self.read_count(wid)
            last[:] = [count]
            return count is not None and accept(count)

        try:
            poll(check, timeout=timeout, interval=0.1, what="the count")
        except TimeoutError as e:
            raise AssertionError("%s; last count read: %s" % (e, last[0] if last else None))
        return last[0]

    def wait_exit(self, timeout=10.0):
        return wait_tamzo_exit(self.app, timeout)
