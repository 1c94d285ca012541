"""End-to-end fixture for GNOME's compositor: mutter, headless, with XWayland, and
Tamzo in it.

mutter runs as the user of a Wayland desktop would meet it, on a private D-Bus session
bus (dbus-run-session) and a private runtime folder, with one virtual monitor. It
starts XWayland with itself and hands DISPLAY and XAUTHORITY to the child it is told
to run; that child writes its environment to a file and then waits on a pipe the
fixture holds, so mutter ends once the fixture lets go of the pipe (or dies).

Input goes through mutter's own pointer and keyboard, by its RemoteDesktop D-Bus
interface: XTest on XWayland reaches X windows but not the compositor, and a move
the strip hands to the window manager (_NET_WM_MOVERESIZE) follows the compositor's
pointer. Without a screen-cast stream only relative motion is offered; the pointer
is first pushed into the top-left corner, where it stops at (0, 0), and moved from
there, so every point is reached from a known place.

Teardown ends exactly the processes the fixture started, by pid.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from gi.repository import Gio, GLib

import harness as e2e

OUTPUT = (1024, 768)
BTN_LEFT = 0x110  # evdev's code for the left button, which RemoteDesktop takes
# The mutter log's word that the compositor is up.
_WAYLAND_UP = "Using Wayland display name"

_CHILD = r"""
env -0 > "$1.part" && echo "$PPID" > "$1.mutter" && mv "$1.part" "$1"
exec cat "$2" > /dev/null
"""


class MutterSession:
    """mutter with XWayland on a private bus and runtime folder, and Tamzo in it."""

    def __init__(self, settings=None):
        self.settings = settings
        self.folder = None
        self.session = None  # dbus-run-session, mutter's parent
        self.mutter_pid = None
        self.app = None
        self.others = []  # other X programs started in the session
        self._hold = None  # the write end of the child's pipe
        self._env = None
        self._bus = None
        self._remote = None  # the RemoteDesktop session's object path

    # -- start and stop --

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="tamzo-mutter-")
        env = e2e.private_env(self.folder)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        pipe = os.path.join(self.folder, "hold")
        os.mkfifo(pipe)
        # Opened both ways so that neither side waits for the other; the child's
        # reader sees the end once this, the only writer, is closed.
        self._hold = os.open(pipe, os.O_RDWR)
        child_env = os.path.join(self.folder, "child.env")
        command = [
            "dbus-run-session",
            "--",
            "mutter",
            "--headless",
            "--wayland",
            "--virtual-monitor",
            "%dx%d" % OUTPUT,
            "--",
            "sh",
            "-c",
            _CHILD,
            "sh",
            child_env,
            pipe,
        ]
        with open(os.path.join(self.folder, "mutter.log"), "wb") as log:
            self.session = subprocess.Popen(
                command, stdout=log, stderr=subprocess.STDOUT, env=env, start_new_session=True
            )
        e2e.poll(lambda: self._child_env(child_env), timeout=90, what="mutter's child")
        with open(child_env + ".mutter") as f:
            self.mutter_pid = int(f.read())
        with open(child_env, "rb") as f:
            given = dict(
                item.decode().split("=", 1) for item in f.read().split(b"\0") if b"=" in item
            )
        for name in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            env[name] = given[name]
        env["XDG_SESSION_TYPE"] = "wayland"
        self._env = env
        e2e.poll(self._xwm_running, timeout=60, what="mutter's X window manager")
        self._start_remote_desktop()

    def _child_env(self, path):
        self.check_mutter()
        return os.path.exists(path)

    def check_mutter(self):
        if self.session is not None and self.session.poll() is not None:
            raise RuntimeError(
                "mutter exited with %s:\n%s" % (self.session.returncode, self.logs())
            )

    def _xwm_running(self):
        self.check_mutter()
        return "window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)

    def _start_remote_desktop(self):
        self._bus = Gio.DBusConnection.new_for_address_sync(
            self._env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None,
            None,
        )
        # The session lives as long as this connection: mutter ends it when its
        # creator leaves the bus.
        (self._remote,) = self._call(
            "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession"
        )
        self._session_call("Start")

    def _call(self, path, interface, method, args=None):
        reply = self._bus.call_sync(
            "org.gnome.Mutter.RemoteDesktop",
            path,
            interface,
            method,
            args,
            None,
            Gio.DBusCallFlags.NONE,
            30000,
            None,
        )
        return reply.unpack() if reply is not None else ()

    def _session_call(self, method, signature=None, *values):
        args = GLib.Variant("(%s)" % signature, values) if signature else None
        return self._call(self._remote, "org.gnome.Mutter.RemoteDesktop.Session", method, args)

    def launch(self):
        """Copies the binary beside the settings file and starts it in the session."""
        binary = e2e.tamzo_binary()
        if binary is None:
            raise unittest.SkipTest("no tamzo binary: set TAMZO_BIN")
        self.binary = os.path.join(self.folder, "tamzo")
        shutil.copy2(binary, self.binary)
        if self.settings is not None:
            with open(self.settings_path, "w") as f:
                f.write(self.settings)
        self.app_log = os.path.join(self.folder, "tamzo.log")
        with open(self.app_log, "wb") as log:
            self.app = subprocess.Popen(
                [self.binary],
                cwd=os.path.join(self.folder, "home"),
                stdout=subprocess.DEVNULL,
                stderr=log,
                env=self._env,
            )
        return self.app

    def start_other(self, command):
        """Starts another X program in the session (ended at stop)."""
        proc = subprocess.Popen(
            command,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            env=self._env,
        )
        self.others.append(proc)
        return proc

    @property
    def settings_path(self):
        return os.path.join(self.folder, "TAMZO.CFG")

    def stored(self):
        with open(self.settings_path) as f:
            return e2e.parse_ini(f.read()).get("Tamzo", {})

    def stop(self):
        for proc in [self.app] + self.others:
            e2e.end_process(proc, timeout=10)
        self.app = None
        self.others = []
        if self._bus is not None:
            try:
                self._bus.close_sync(None)
            except GLib.Error:
                pass
            self._bus = None
        if self._hold is not None:
            # The child's wait ends, and with it mutter and the private bus.
            os.close(self._hold)
            self._hold = None
        if self.session is not None:
            try:
                self.session.wait(timeout=30)
            except subprocess.TimeoutExpired:
                if self.mutter_pid is not None:
                    try:
                        os.kill(self.mutter_pid, 15)
                    except ProcessLookupError:
                        pass
                e2e.end_process(self.session, timeout=10)
            self.session = None
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def logs(self):
        text = ""
        for name in ("tamzo.log", "mutter.log"):
            try:
                with open(os.path.join(self.folder, name), "rb") as f:
                    text += "--- %s ---\n%s\n" % (name, f.read().decode(errors="replace")[-3000:])
            except (OSError, TypeError):
                pass
        return text

    # -- XWayland --

    def x(self, args, check=True):
        result = subprocess.run(
            args, env=self._env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30
        )
        if check and result.returncode != 0:
            raise RuntimeError(
                "%s failed (%d): %s" % (" ".join(args), result.returncode, result.stderr.decode())
            )
        return result.stdout.decode(errors="replace")

    def x_windows(self, title):
        args = ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)]
        return [int(w) for w in self.x(args, check=False).split()]

    def wait_x_window(self, title, known=(), timeout=30.0):
        """The one shown X window named `title` that is not among `known`."""

        def found():
            self.check_running("waiting for %r" % title)
            fresh = [w for w in self.x_windows(title) if w not in known]
            return fresh[0] if len(fresh) == 1 else None

        return e2e.poll(found, timeout=timeout, what="X window %r" % title)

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

    def net_wm_state(self, wid):
        out = self.x(["xprop", "-id", str(wid), "_NET_WM_STATE"], check=False)
        return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))

    def root_windows(self, name):
        """A window-list property of the root window, as ids in its order."""
        out = self.x(["xprop", "-root", name], check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out.split("#", 1)[-1])]

    def active_window(self):
        ids = self.root_windows("_NET_ACTIVE_WINDOW")
        return ids[0] if ids else None

    def stacking(self):
        """The managed windows, bottom to top."""
        return self.root_windows("_NET_CLIENT_LIST_STACKING")

    # -- input, through mutter's own pointer --

    def _move_by(self, dx, dy):
        self._session_call("NotifyPointerMotionRelative", "dd", float(dx), float(dy))

    def point_at(self, x, y, over=None):
        """Puts mutter's pointer at (x, y): into the corner first, then from there.
        With `over`, a window id, waits until XWayland sees the pointer over that
        window: mutter sends input to a window only once it shows it."""
        self._move_by(-4 * OUTPUT[0], -4 * OUTPUT[1])
        self._move_by(x, y)
        if over is None:
            return
        shown = {over, self.frame(over)}

        def entered():
            if self.pointer_window() in shown:
                return True
            # mutter looks again for the window under the pointer when it moves.
            self._move_by(1, 0)
            self._move_by(-1, 0)
            return self.pointer_window() in shown

        e2e.poll(
            entered,
            timeout=30,
            interval=0.1,
            what=lambda: "the pointer over %#x, not %s" % (over, self.pointer_window()),
        )

    def pointer_window(self):
        """The top-level X window XWayland has the pointer in, or None."""
        out = self.x(["xdotool", "getmouselocation", "--shell"], check=False)
        m = re.search(r"^WINDOW=(\d+)", out, re.M)
        return int(m.group(1)) if m else None

    def frame(self, wid):
        """The window manager's frame around a client, or the client when unframed."""
        while True:
            out = self.x(["xwininfo", "-tree", "-id", str(wid)], check=False)
            root = re.search(r"Root window id:\s+(0x[0-9a-f]+)", out)
            parent = re.search(r"Parent window id:\s+(0x[0-9a-f]+)", out)
            if not root or not parent or parent.group(1) == root.group(1):
                return wid
            wid = int(parent.group(1), 16)

    def _button(self, pressed):
        self._session_call("NotifyPointerButton", "ib", BTN_LEFT, pressed)

    def click_at(self, x, y, over=None):
        self.point_at(x, y, over)
        self._button(True)
        self._button(False)

    def drag(self, start, delta, arrived, over, steps=8, timeout=30.0):
        """Presses at `start` on the window `over`, moves by `delta` in steps and
        releases once `arrived()` holds. mutter takes the move when the program asks
        for it, after the press, and moves the window by the pointer's way from where
        the pointer was then; so the steps wait until it has taken the pointer away
        from the window (XWayland then sees it leave)."""
        self.point_at(*start, over=over)
        shown = {over, self.frame(over)}
        self._button(True)

        def taken():
            # A motion of nothing makes mutter look again where the pointer goes.
            self._move_by(0, 0)
            return self.pointer_window() not in shown

        try:
            e2e.poll(taken, timeout=timeout, interval=0.1, what="mutter to take the move")
            done = (0, 0)
            for i in range(1, steps + 1):
                step = (delta[0] * i // steps, delta[1] * i // steps)
                self._move_by(step[0] - done[0], step[1] - done[1])
                done = step
            e2e.poll(arrived, timeout=timeout, interval=0.1, what="the window to follow")
        finally:
            self._button(False)

    # -- the program --

    def check_running(self, doing):
        self.check_mutter()
        if self.app is not None and self.app.poll() is not None:
            raise RuntimeError(
                "tamzo exited with %s while %s:\n%s" % (self.app.returncode, doing, self.logs())
            )

    def wait_exit(self, timeout=30.0):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("tamzo still running after %.1f s" % timeout)


class MutterTestCase(unittest.TestCase):
    def setUp(self):
        self._sessions = []

    def start(self, settings=None):
        session = MutterSession(settings=settings)
        self._sessions.append(session)
        return session.start()

    def tearDown(self):
        outcome = getattr(self, "_outcome", None)
        failed = outcome is not None and not getattr(outcome, "success", True)
        for session in self._sessions:
            if failed:
                print("\n" + session.logs())
            session.stop()
        self._sessions = []
