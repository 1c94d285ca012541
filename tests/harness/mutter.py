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

XWayland reads mutter's input when it gets the processor. On a loaded machine it may
read a click and the pointer's next move away in one go, and it hands on the click only
after it has taken the pointer off the window: the click reaches no window. A test
therefore waits for what a click does before it moves the pointer on; xwayland_behind()
holds XWayland back on purpose, so that a test that does not wait fails every time.
"""

import contextlib
import os
import re
import signal
import subprocess
import time

from gi.repository import Gio, GLib

import harness as e2e

from .compositor import CompositorSession, CompositorTestCase, read_env_dump

OUTPUT = (1024, 768)
BTN_LEFT = 0x110  # evdev's code for the left button, which RemoteDesktop takes
# The mutter log's word that the compositor is up.
_WAYLAND_UP = "Using Wayland display name"

_CHILD = r"""
env -0 > "$1.part" && echo "$PPID" > "$1.mutter" && mv "$1.part" "$1"
exec cat "$2" > /dev/null
"""


class MutterSession(CompositorSession):
    """mutter with XWayland on a private bus and runtime folder, and Tamzo in it."""

    name = "mutter"
    log_names = ("mutter.log",)

    def __init__(self, settings=None):
        super().__init__(settings=settings)
        # `compositor` is dbus-run-session, mutter's parent.
        self._hold = None  # the write end of the child's pipe
        self._bus = None
        self._remote = None  # the RemoteDesktop session's object path
        self._lag = None  # seconds XWayland is held back after a press, in xwayland_behind()
        self._held = None  # XWayland's pid while it is held

    # -- start and stop --

    def _start(self):
        env = self._private_env()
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
            self.compositor = subprocess.Popen(
                command, stdout=log, stderr=subprocess.STDOUT, env=env, start_new_session=True
            )
        e2e.poll(lambda: self._written(child_env), timeout=90, what="mutter's child")
        with open(child_env + ".mutter") as f:
            self.compositor_pid = int(f.read())
        given = read_env_dump(child_env)
        for name in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            env[name] = given[name]
        env["XDG_SESSION_TYPE"] = "wayland"
        self._env = env
        e2e.poll(self._xwm_running, timeout=60, what="mutter's X window manager")
        self._start_remote_desktop()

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

    def _stop_compositor(self):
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
        self._await_compositor()

    # -- XWayland --

    def xwayland_pid(self):
        """The pid of the XWayland that mutter started, or None."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    # pid (comm) state ppid ...: the name may hold spaces and parentheses.
                    name, rest = f.read().split(" (", 1)[1].rsplit(") ", 1)
            except (OSError, IndexError, ValueError):
                continue
            if name == "Xwayland" and int(rest.split()[1]) == self.compositor_pid:
                return int(entry)
        return None

    @contextlib.contextmanager
    def xwayland_behind(self, lag=0.5):
        """Within it, XWayland is kept from running from each press of a button until
        the test's next step: a question to the X server, or a move of the pointer,
        which gets `lag` seconds to reach XWayland first. XWayland then takes what came
        meanwhile in one go, as it does on a loaded machine."""
        self._lag = lag
        try:
            yield self
        finally:
            self._lag = None
            self._let_xwayland_go()

    def _hold_xwayland(self):
        if self._lag is not None and self._held is None:
            pid = self.xwayland_pid()
            if pid is None:
                raise RuntimeError("no XWayland under mutter %s" % self.compositor_pid)
            os.kill(pid, signal.SIGSTOP)
            self._held = pid

    def _let_xwayland_go(self):
        if self._held is not None:
            os.kill(self._held, signal.SIGCONT)
            self._held = None

    def x(self, args, check=True):
        self._let_xwayland_go()
        return super().x(args, check)

    def window_picture(self, wid):
        self._let_xwayland_go()
        return super().window_picture(wid)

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
        if self._held is not None:
            # The lag: mutter hands the move on while XWayland is still held, and
            # XWayland finds it beside the click when it runs again. Its answer to a
            # question says it has taken both.
            time.sleep(self._lag)
            self._let_xwayland_go()
            self.pointer_window()

    def point_at(self, x, y, over=None):
        """Puts mutter's pointer at (x, y): into the corner first, then from there.
        With `over`, a window id, waits until XWayland has the pointer at (x, y) over
        that window: mutter sends input to a window only once it shows it. XWayland
        learns where the pointer is from mutter alone, over a window mutter shows;
        until then it tells the place it last had, which may lie over the window too
        (a dialog that has opened under the pointer)."""
        self._move_by(-4 * OUTPUT[0], -4 * OUTPUT[1])
        self._move_by(x, y)
        if over is None:
            return
        shown = {over, self.frame(over)}

        def there():
            px, py, window = self.pointer()
            return (px, py) == (x, y) and window in shown

        def entered():
            if there():
                return True
            # mutter looks again for the window under the pointer when it moves.
            self._move_by(1, 0)
            self._move_by(-1, 0)
            return there()

        e2e.poll(
            entered,
            timeout=30,
            interval=0.1,
            what=lambda: "the pointer at %s over %#x, not %s" % ((x, y), over, self.pointer()),
        )

    def pointer(self):
        """Where XWayland has the pointer: (x, y, the top-level X window it is in, or
        None)."""
        out = self.x(["xdotool", "getmouselocation", "--shell"], check=False)
        fields = dict(re.findall(r"^(X|Y|WINDOW)=(\d+)", out, re.M))
        return tuple(int(fields[k]) if k in fields else None for k in ("X", "Y", "WINDOW"))

    def pointer_window(self):
        """The top-level X window XWayland has the pointer in, or None."""
        return self.pointer()[2]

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
        if pressed:
            self._hold_xwayland()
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


class MutterTestCase(CompositorTestCase):
    session_class = MutterSession
