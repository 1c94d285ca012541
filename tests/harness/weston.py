"""End-to-end fixture for Wayland sessions: weston with XWayland, and Tamzo in it.

weston runs on one of two backends:
- headless: no screen and no input devices at all (weston offers no seat, so neither
  Wayland clients nor XWayland get a pointer; XTest on XWayland without a seat brings
  XWayland 22 down), used for what needs no input;
- x11, nested in a private Xvfb: the same compositor, shell, XWayland and window
  manager, with a real seat fed by the Xvfb's pointer and keyboard, which xdotool
  drives through XTest. weston's output is the Xvfb's top-left 1024 x 768, so a point
  on the Xvfb is the same point in weston's (and XWayland's) coordinates.

Screenshots come from weston itself (weston-screenshooter; --debug lets a client take
them), so they show what the compositor shows, Wayland and X windows alike. Teardown
ends exactly the processes the fixture started, by pid.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from tamzo_toolbox.layout import cell_origin
from tamzo_toolbox.screen import Shot, count_shown
from tamzo_toolbox.xsession import drag_by_pointer, end_process, poll, start_xvfb

from .compositor import CompositorSession, CompositorTestCase

OUTPUT = (1024, 768)
# The nested backend's Xvfb is larger than weston's output: the pointer enters weston's
# window from this point outside it, and weston takes the place it enters at as its
# own. Within the window it only adds up the pointer's moves.
HOST_SCREEN = (OUTPUT[0] + 64, OUTPUT[1] + 64)
OUTSIDE = (OUTPUT[0] + 32, OUTPUT[1] + 32)
# Where the pointer rests after a click or a drag, so that weston's cursor covers
# nothing a screenshot reads.
PARK = (OUTPUT[0] - 16, OUTPUT[1] - 16)
_CELL_BODIES = {(0, 99, 49), (0, 255, 156)}  # unlit and lit segment bodies


def find_strip(shot):
    """Top-left corner of the strip in a screenshot, found by its LED cells (the first
    segment pixel in reading order is cell 0's top-left one), or None."""
    data = shot._data  # 8-bit RGB rows, as screenshot() asks for
    first = None
    for body in _CELL_BODIES:
        at = data.find(bytes(body))
        while at >= 0 and at % 3:
            at = data.find(bytes(body), at + 1)
        if at >= 0 and (first is None or at < first):
            first = at
    if first is None:
        return None
    cx, cy = cell_origin(0)
    origin = (first // 3 % shot.width - cx, first // 3 // shot.width - cy)
    return origin if count_shown(shot, origin) is not None else None


class WestonSession(CompositorSession):
    """weston with XWayland on a private runtime folder, and Tamzo started in it."""

    name = "weston"
    log_names = ("weston.log", "weston.out")

    def __init__(self, backend="headless", settings=None, scale=1):
        super().__init__(settings=settings)
        self.backend = backend
        self.scale = scale  # the output's scale: its buffers hold scale x scale per pixel
        self.xvfb = None
        self.host_display = None  # the nested backend's Xvfb, where input goes in
        self.x_display = None  # XWayland's display

    # -- start and stop --

    def _start(self):
        env = self._private_env()

        command = ["weston", "--backend=%s-backend.so" % self.backend]
        weston_env = dict(env)
        if self.backend == "x11":
            self.xvfb, self.host_display = start_xvfb(self.folder, env, HOST_SCREEN)
            weston_env["DISPLAY"] = self.host_display
        command += [
            "--use-pixman",  # draw, so that screenshots show something
            "--debug",  # lets weston-screenshooter take them
            "--idle-time=0",  # no screen lock in a long run
            "--no-config",
            "--xwayland",
            "--socket=tamzo-wayland",
            "--width=%d" % OUTPUT[0],
            "--height=%d" % OUTPUT[1],
            "--scale=%d" % self.scale,
            "--log=" + os.path.join(self.folder, "weston.log"),
        ]
        with open(os.path.join(self.folder, "weston.out"), "wb") as out:
            self.compositor = subprocess.Popen(
                command, stdout=out, stderr=subprocess.STDOUT, env=weston_env
            )
        # What a Wayland desktop tells its programs; Qt on its own would take Wayland.
        env.update(WAYLAND_DISPLAY="tamzo-wayland", XDG_SESSION_TYPE="wayland")
        self._env = env

        # weston picks a free X display number for XWayland and writes it to its log.
        self.x_display = poll(self._logged_display, timeout=60, what="weston's X display")
        env["DISPLAY"] = self.x_display
        # XWayland starts on the first X connection; its window manager then announces itself.
        poll(self._xwm_running, timeout=60, what="XWayland's window manager")

    def _logged_display(self):
        self.check_compositor()
        try:
            with open(os.path.join(self.folder, "weston.log"), errors="replace") as f:
                log = f.read()
        except OSError:
            log = ""
        m = re.search(r"xserver listening on display (:\d+)", log)
        socket = os.path.join(self._env["XDG_RUNTIME_DIR"], "tamzo-wayland")
        return m.group(1) if m and os.path.exists(socket) else None

    def launch(self, platform=None, x_display=True):
        """Copies the binary beside a fresh settings file and starts it; `platform` is
        the user's QT_QPA_PLATFORM, None for none; without `x_display` the program
        is not told of XWayland, as in a session that has none."""
        self._write_settings()
        env = dict(self._env)
        if platform is not None:
            env["QT_QPA_PLATFORM"] = platform
        if not x_display:
            del env["DISPLAY"]
        return self._start_app(env)

    def _stop_compositor(self):
        for proc in (self.compositor, self.xvfb):
            end_process(proc, timeout=10)
        self.xvfb = None

    # -- XWayland --

    def x_prop(self, wid, name):
        return self.x(["xprop", "-id", str(wid), name], check=False)

    def wm_supported(self):
        return set(re.findall(r"_NET_[A-Z_]+", self.x(["xprop", "-root", "_NET_SUPPORTED"])))

    # -- what weston shows --

    def screenshot(self):
        shots = tempfile.mkdtemp(dir=self.folder)
        try:
            subprocess.run(
                ["weston-screenshooter"],
                cwd=shots,
                env=self._env,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                timeout=30,
                check=True,
            )
            (name,) = os.listdir(shots)
            blob = subprocess.run(
                ["convert", os.path.join(shots, name), "-depth", "8", "ppm:-"],
                stdout=subprocess.PIPE,
                timeout=30,
                check=True,
            ).stdout
        finally:
            shutil.rmtree(shots, ignore_errors=True)
        return Shot.from_ppm(blob)

    def strip_on_screen(self, timeout=30.0):
        """(origin, count) of the strip as weston shows it, once it shows a number."""

        def seen():
            self.check_running("waiting for the strip on weston's output")
            shot = self.screenshot()
            origin = find_strip(shot)
            return (origin, count_shown(shot, origin)) if origin else None

        return poll(seen, timeout=timeout, interval=0.2, what="the strip on weston's output")

    def wait_strip_count(self, accept, timeout=30.0):
        """Polls weston's output until the strip shows a count that accept() takes."""
        last = []

        def seen():
            origin, count = self.strip_on_screen(timeout)
            last[:] = [(origin, count)]
            return accept(count) and (origin, count)

        try:
            return poll(seen, timeout=timeout, interval=0.2, what="the count")
        except TimeoutError as e:
            raise AssertionError("%s; last seen: %s" % (e, last[0] if last else None))

    # -- input, through the nested backend's seat --

    def xdotool(self, *args):
        if self.host_display is None:
            raise unittest.SkipTest("weston's headless backend has no input devices")
        subprocess.run(
            ["xdotool"] + [str(a) for a in args],
            env=dict(self._env, DISPLAY=self.host_display),
            stdout=subprocess.DEVNULL,
            timeout=30,
            check=True,
        )

    def point_at(self, x, y):
        """Puts weston's pointer at (x, y), entering its window from outside."""
        self.xdotool("mousemove", "--sync", *OUTSIDE)
        self.xdotool("mousemove", "--sync", x, y)

    def park(self):
        self.xdotool("mousemove", "--sync", *PARK)

    def click_at(self, x, y):
        self.point_at(x, y)
        self.xdotool("click", 1)
        self.park()

    def drag(self, start, delta, arrived=None, steps=8):
        """Presses at `start`, moves by `delta` in steps and releases (once arrived()
        holds, where given: see drag_by_pointer); then parks the pointer."""
        self.point_at(*start)
        drag_by_pointer(
            lambda x, y: self.xdotool("mousemove", x, y),
            lambda: self.xdotool("mousedown", 1),
            lambda: self.xdotool("mouseup", 1),
            start,
            delta,
            arrived,
            steps=steps,
        )
        self.park()

    def key(self, *keys):
        self.xdotool("key", "--delay", 50, *keys)


class WestonTestCase(CompositorTestCase):
    session_class = WestonSession
