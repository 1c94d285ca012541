"""End-to-end fixture: the real Tamzo binary on a private X server.

Each fixture starts its own Xvfb and openbox, copies the binary (TAMZO_BIN) into a
fresh folder (its settings file lives beside it), runs it there and drives it with
XTest through xdotool. Screenshots come from ImageMagick's `import` as PPM and are
parsed here. Teardown ends exactly the processes the fixture started, by pid.

Python standard library only.
"""

import grp
import os
import pwd
import random
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

STRIP_TITLE = "Tamzo"
SETTINGS_TITLE = "Tamzo - Settings"

# The countdown window's layout, in its own client coordinates.
STRIP_SIZE = (120, 36)
TITLE_POINT = (20, 7)  # on the title picture
DIGITS_POINT = (60, 22)  # on the LED cells
MINIMISE_POINT = (99, 7)  # glyph covers columns 96-103, rows 4-11
CLOSE_POINT = (110, 7)  # glyph covers columns 107-114, rows 4-11
CELLS = 12


def cell_origin(k):
    """Top-left of LED cell k: panel (2, 15), display (3, 1), cell (9k + 1, 1)."""
    return (2 + 3 + 9 * k + 1, 15 + 1 + 1)


# The settings dialog's controls, in its client coordinates.
SETTINGS_SIZE = (209, 193)
GROUP_BOX = (7, 7)
SPIN_FIELDS = {
    "Day": (13, 39),
    "Month": (72, 39),
    "Year": (130, 39),
    "Hour": (13, 85),
    "Min": (72, 85),
    "Sec": (130, 85),
}
ON_TOP_BOX = (13 + 6, 130 + 7)
ABOUT_BUTTON = (15 + 49, 160 + 13)
OK_BUTTON = (130 + 33, 160 + 13)


def spin_point(name):
    """A point inside the text part of a spin edit (left of its arrow buttons)."""
    x, y = SPIN_FIELDS[name]
    return (GROUP_BOX[0] + x + 14, GROUP_BOX[1] + y + 12)


# --- the LED glyphs, composed from the seven-segment template ----------------

# Segment of each pixel of an 8 x 12 cell; upper case marks a slanted edge pixel of
# that segment, "." is black in every cell.
_TEMPLATE = [
    "fAaaaaAb",
    "ffAaaAbb",
    "ff....bb",
    "ff....bb",
    "ff....bb",
    "fFggggBb",
    "eEggggCc",
    "ee....cc",
    "ee....cc",
    "ee....cc",
    "eeDddDcc",
    "eDddddDc",
]
_LIT = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg", ""]
UNLIT = 10

_LIT_BODY = (0, 255, 156)
_UNLIT_BODY = (0, 99, 49)
_LIT_EDGE = (0, 156, 99)
_BLACK = (0, 0, 0)


def _glyph(n):
    rows = []
    for y, line in enumerate(_TEMPLATE):
        row = []
        for x, mark in enumerate(line):
            if mark == ".":
                row.append(_BLACK)
            elif mark.islower():
                row.append(_LIT_BODY if mark in _LIT[n] else _UNLIT_BODY)
            else:
                three_tip = n == 3 and x == 1 and y in (5, 6)
                row.append(_LIT_EDGE if mark.lower() in _LIT[n] or three_tip else _BLACK)
        rows.append(tuple(row))
    return tuple(rows)


GLYPHS = [_glyph(n) for n in range(11)]


# --- screenshots -------------------------------------------------------------


class Shot:
    """An RGB screenshot: pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, data, maxval=255):
        self.width = width
        self.height = height
        self._data = data
        self._wide = maxval > 255

    @classmethod
    def from_ppm(cls, blob):
        # P6 header: magic, width, height, maxval, separated by whitespace (and comments)
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos : pos + 1].isspace():
                pos += 1
            if blob[pos : pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end : end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        if fields[0] != b"P6":
            raise ValueError("not a binary PPM: %r" % fields[0])
        width, height, maxval = (int(f) for f in fields[1:])
        return cls(width, height, blob[pos + 1 :], maxval)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        if self._wide:
            i = (y * self.width + x) * 6
            d = self._data
            return (d[i], d[i + 2], d[i + 4])
        i = (y * self.width + x) * 3
        return tuple(self._data[i : i + 3])

    def block(self, left, top, width, height):
        return tuple(
            tuple(self.pixel(left + x, top + y) for x in range(width)) for y in range(height)
        )


def read_cells(shot, origin):
    """The glyph index (0-9, UNLIT) shown in each LED cell, None where none matches."""
    ox, oy = origin
    cells = []
    for k in range(CELLS):
        cx, cy = cell_origin(k)
        try:
            seen = shot.block(ox + cx, oy + cy, 8, 12)
        except IndexError:
            return [None] * CELLS
        cells.append(GLYPHS.index(seen) if seen in GLYPHS else None)
    return cells


def cells_to_count(cells):
    """The number a row of cells shows: unlit cells lead, digits follow."""
    if None in cells:
        return None
    digits = [c for c in cells if c != UNLIT]
    if not digits or UNLIT in cells[len(cells) - len(digits) :]:
        return None
    return int("".join(str(d) for d in digits))


# --- time as the program counts it -------------------------------------------


def local_fields(when):
    t = time.localtime(when)
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec)


def settings_text(fields=None, on_top=None, left=None, top=None, extra=""):
    lines = ["[Tamzo]"]
    if fields is not None:
        for key, value in zip(("Year", "Month", "Day", "Hour", "Min", "Sec"), fields):
            lines.append("%s=%d" % (key, value))
    if on_top is not None:
        lines.append("OnTop=%d" % (1 if on_top else 0))
    if left is not None:
        lines.append("Left=%d" % left)
    if top is not None:
        lines.append("Top=%d" % top)
    return "\n".join(lines) + "\n" + extra


def ink_box(shot, left, top, width, height, dark=100):
    """Bounding box (x0, y0, x1, y1), inclusive, of the dark pixels (every channel
    below `dark`) within a rectangle of a shot; None when there are none."""
    xs, ys = [], []
    for y in range(top, top + height):
        for x in range(left, left + width):
            if max(shot.pixel(x, y)) < dark:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def parse_ini(text):
    """{section: {key: value}} of a simple INI text."""
    sections = {}
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key.strip()] = value.strip()
    return sections


# --- the fixture -------------------------------------------------------------


def tamzo_binary():
    """TAMZO_BIN, or the binary of the default build folder when run by hand."""
    binary = os.environ.get("TAMZO_BIN")
    if not binary:
        here = os.path.dirname(os.path.abspath(__file__))
        binary = os.path.join(here, "..", "..", "build", "app", "tamzo")
    return binary if os.path.isfile(binary) else None


class WindowGone(RuntimeError):
    """The window was destroyed while being looked at (Qt re-creates a window
    whose stay-on-top state changes)."""


def private_env(folder):
    """The environment for the processes of one test: this one's, less the user's Qt,
    XDG, Wayland and display settings, with a home and a runtime folder of its own."""
    home = os.path.join(folder, "home")
    runtime = os.path.join(folder, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    env = {
        k: v
        for k, v in os.environ.items()
        if not k.startswith(("QT_", "XDG_", "WAYLAND_")) and k not in ("DISPLAY", "XAUTHORITY")
    }
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime)
    return env


def private_folder():
    """A new folder for one session's files. Its name varies only in digits: the
    settings file's path shows in the error boxes, and the tests compare that text with
    another renderer's, which sets digits alike but letter pairs a pixel apart here and
    there."""
    rng = random.SystemRandom()
    while True:
        folder = os.path.join(tempfile.gettempdir(), "tamzo-e2e-%08d" % rng.randrange(10**8))
        try:
            os.mkdir(folder, 0o700)
            return folder
        except FileExistsError:
            continue


def start_xvfb(folder, env, screen, timeout=30):
    """A private Xvfb of `screen` (width, height) on a free display number, logging to
    the folder; returns (process, ':N')."""
    read_fd, write_fd = os.pipe()
    with open(os.path.join(folder, "xvfb.log"), "wb") as log:
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % tuple(screen)]
            + ["-noreset", "-nolisten", "tcp"],
            pass_fds=(write_fd,),
            stdout=subprocess.DEVNULL,
            stderr=log,
            env=env,
        )
    os.close(write_fd)
    try:
        number = b""
        deadline = time.monotonic() + timeout
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or proc.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise RuntimeError("Xvfb closed its display pipe")
            number += chunk
    except BaseException:
        proc.kill()
        proc.wait()
        raise
    finally:
        os.close(read_fd)
    return proc, ":" + number.decode().strip()


def end_process(proc, timeout=5):
    """Ends a process the test started: SIGTERM, then SIGKILL if it does not go."""
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=timeout)


def poll(condition, timeout=10.0, interval=0.05, what="condition"):
    """Calls condition() until it returns something truthy; returns that value.
    `what` names the condition for the error, or is a function that describes it.
    A window that vanishes while the condition looks at it counts as not yet."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except WindowGone:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            text = what() if callable(what) else what
            raise TimeoutError("timed out after %.1f s waiting for %s" % (timeout, text))
        time.sleep(interval)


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


class TamzoSession:
    """One private X display with openbox, and Tamzo started on it from a temp folder."""

    def __init__(self, screen=(1024, 768), dpi=None, settings=None, user=None):
        self.screen = screen
        self.dpi = dpi
        self.settings = settings
        self.user = user  # run the program as this user instead of the test's own
        self.folder = None
        self.display = None
        self.xvfb = None
        self.openbox = None
        self.app = None
        self._env = None

    # -- start and stop --

    def start(self, launch=True):
        try:
            self.folder = private_folder()
            self._start_display()
            if launch:
                self.launch()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_display(self):
        env = private_env(self.folder)
        self.xvfb, self.display = start_xvfb(self.folder, env, self.screen, timeout=15)
        env["DISPLAY"] = self.display
        self._env = env

        if self.dpi is not None:
            subprocess.run(
                ["xrdb", "-merge"],
                input=("Xft.dpi: %d\n" % self.dpi).encode(),
                env=env,
                check=True,
                timeout=10,
            )

        # openbox runs its start-up command once it manages new windows; its
        # _NET_SUPPORTING_WM_CHECK comes earlier, and a window mapped in between would
        # stay unmanaged.
        ready = os.path.join(self.folder, "openbox-ready")
        with open(os.path.join(self.folder, "openbox.log"), "wb") as log:
            self.openbox = subprocess.Popen(
                ["openbox", "--sm-disable", "--startup", "touch " + shlex.quote(ready)],
                stdout=subprocess.DEVNULL,
                stderr=log,
                env=env,
            )
        poll(lambda: self._wm_ready(ready), timeout=60, what="openbox")

    def _wm_ready(self, ready):
        if self.openbox.poll() is not None:
            raise RuntimeError("openbox exited with %s" % self.openbox.returncode)
        return os.path.exists(ready)

    def launch(self, env=None):
        """Copies the binary into the folder, writes the settings file, starts it;
        `env` adds variables to its environment."""
        binary = tamzo_binary()
        if binary is None:
            raise unittest.SkipTest("no tamzo binary: set TAMZO_BIN")
        self.binary = os.path.join(self.folder, "tamzo")
        shutil.copy2(binary, self.binary)
        if self.settings is not None:
            with open(self.settings_path, "w") as f:
                f.write(self.settings)
        command = [self.binary]
        if self.user is not None:
            command = self._as_user(command)
        env = dict(self._env, QT_QPA_PLATFORM="xcb", **(env or {}))
        self.app_log = os.path.join(self.folder, "tamzo.log")
        self.launched_at = time.time()
        with open(self.app_log, "wb") as log:
            self.app = subprocess.Popen(
                command,
                cwd=os.path.join(self.folder, "home"),  # not the binary's folder
                stdout=subprocess.DEVNULL,
                stderr=log,
                env=env,
            )
        return self.app

    def _as_user(self, command):
        """Hands the folder to self.user and wraps the command so that it runs as that
        user. setpriv replaces itself with the program, so the pid stays the program's
        and stop() reaches it. The X server runs without authorisation and takes the
        user's connection on its local socket."""
        group = grp.getgrgid(pwd.getpwnam(self.user).pw_gid).gr_name
        for name in ("", "home", "runtime"):
            shutil.chown(os.path.join(self.folder, name), self.user, group)
        os.chmod(self.folder, 0o755)
        return [
            "setpriv",
            "--reuid=" + self.user,
            "--regid=" + group,
            "--clear-groups",
            "--",
        ] + command

    @property
    def settings_path(self):
        return os.path.join(self.folder, "TAMZO.CFG")

    def stop(self):
        for proc in (self.app, self.openbox, self.xvfb):
            end_process(proc)
        self.app = self.openbox = self.xvfb = None
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def app_stderr(self):
        try:
            with open(self.app_log, "rb") as f:
                return f.read().decode(errors="replace")
        except (OSError, AttributeError):
            return ""

    # -- X queries --

    def x(self, args, check=True, input=None):
        result = subprocess.run(
            args,
            env=self._env,
            input=input,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            timeout=20,
        )
        if check and result.returncode != 0:
            raise RuntimeError(
                "%s failed (%d): %s" % (" ".join(args), result.returncode, result.stderr.decode())
            )
        return result.stdout.decode(errors="replace")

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

    def screenshot(self):
        blob = subprocess.run(
            ["import", "-window", "root", "-depth", "8", "ppm:-"],
            env=self._env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            timeout=20,
            check=True,
        ).stdout
        return Shot.from_ppm(blob)

    def save_png(self, path, crop=None):
        args = ["import", "-window", "root"]
        if crop is not None:
            args += ["-crop", "%dx%d+%d+%d" % (crop.width, crop.height, crop.x, crop.y)]
        self.x(args + [path])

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

    def drag(self, start, delta, steps=8):
        """Presses at the absolute point `start`, moves by `delta` in steps, releases."""
        x, y = start
        self.move_to(x, y)
        self.xdotool("mousedown", 1)
        time.sleep(0.05)  # let the press reach the program before the pointer moves
        for i in range(1, steps + 1):
            self.xdotool(
                "mousemove", x + delta[0] * i // steps, y + delta[1] * i // steps
            )
            time.sleep(0.03)
        self.xdotool("mouseup", 1)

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
        return cells_to_count(read_cells(self.screenshot(), origin))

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
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("tamzo still running after %.1f s" % timeout)


class TamzoTestCase(unittest.TestCase):
    """Starts a session per test: override `screen`, `dpi` or call self.start()."""

    screen = (1024, 768)
    dpi = None

    def setUp(self):
        self.session = None
        self._sessions = []

    def start(self, settings=None, screen=None, dpi=None, launch=True, user=None):
        self.session = TamzoSession(
            screen=screen or self.screen,
            dpi=dpi if dpi is not None else self.dpi,
            settings=settings,
            user=user,
        )
        self._sessions.append(self.session)
        self.session.start(launch=launch)
        return self.session

    def tearDown(self):
        outcome = getattr(self, "_outcome", None)
        failed = outcome is not None and not getattr(outcome, "success", True)
        for session in self._sessions:
            if failed:
                err = session.app_stderr()
                if err.strip():
                    print("\n--- tamzo stderr ---\n" + err[-4000:])
            session.stop()
        self._sessions = []
