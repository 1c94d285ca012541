"""A private X session: Xvfb on a free display number, openbox when a window manager is
wanted, and an environment that keeps the user's own session out.

Every process is started here and ended here by its process id, never by name, so
that nothing else on the machine is touched.
"""

import grp
import os
import pwd
import random
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

from .screen import Shot


class WindowGone(RuntimeError):
    """The window was destroyed while being looked at (Qt re-creates a window
    whose stay-on-top state changes)."""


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


def as_user(command, user):
    """The command wrapped so that it runs as `user` and that user's group, without the
    caller's other groups. setpriv replaces itself with the program, so the pid stays
    the program's and the caller can end it."""
    group = grp.getgrgid(pwd.getpwnam(user).pw_gid).gr_name
    return ["setpriv", "--reuid=" + user, "--regid=" + group, "--clear-groups", "--"] + list(
        command
    )


def drag_by_pointer(
    move, press, release, start, delta, arrived=None, pressed=None, steps=8, timeout=30.0
):
    """Presses at the point `start`, moves by `delta` in steps and releases, through the
    functions `move(x, y)`, `press()` and `release()` of a session's pointer.

    With `arrived`, the release waits until arrived() holds. A window manager takes a
    move only once the program has asked for it on the press, and follows the motions
    from then on: motions that came before are the program's and move nothing. So while
    the window has not arrived the pointer steps aside and back, which gives the window
    manager a motion to follow to the end point whenever it has taken the move.
    `pressed()`, where given, returns once the program has handled the press."""
    x, y = start
    end = (x + delta[0], y + delta[1])
    move(x, y)
    press()
    try:
        if pressed is not None:
            pressed()
        for i in range(1, steps + 1):
            move(x + delta[0] * i // steps, y + delta[1] * i // steps)
        if arrived is not None:

            def there():
                if arrived():
                    return True
                move(end[0] + 1, end[1])
                move(*end)
                return False

            poll(there, timeout=timeout, interval=0.1, what="the window to follow the pointer")
    finally:
        release()


def private_folder(prefix):
    """A new folder for one session's files, named `prefix` and eight digits. The
    settings file's path shows in the error boxes, and tests compare that text with
    another renderer's, which sets digits alike but letter pairs a pixel apart here and
    there: a name varying only in digits keeps the comparison the same run after run."""
    rng = random.SystemRandom()
    while True:
        folder = os.path.join(tempfile.gettempdir(), "%s%08d" % (prefix, rng.randrange(10**8)))
        try:
            os.mkdir(folder, 0o700)
            return folder
        except FileExistsError:
            continue


def private_env(folder):
    """The environment for the processes of one session: this one's, less the user's Qt,
    XDG, Wayland, language, display and session bus settings (a session that needs a bus starts
    its own), with a home and a runtime folder of its own."""
    home = os.path.join(folder, "home")
    runtime = os.path.join(folder, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    env = {
        k: v
        for k, v in os.environ.items()
        if not k.startswith(("QT_", "XDG_", "WAYLAND_", "LC_"))
        and k not in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "LANGUAGE")
    }
    # English words and the C locale's dates, whatever the tester's language; a test that
    # wants another language sets it for the program.
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8")
    return env


def start_xvfb(folder, env, screen, timeout=30, extra_args=()):
    """A private Xvfb of `screen` (width, height) on a free display number, logging to
    the folder; returns (process, ':N'). -noreset keeps the server up when its last
    client goes, which the tests that end the program and start it again rely on."""
    read_fd, write_fd = os.pipe()
    with open(os.path.join(folder, "xvfb.log"), "wb") as log:
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % tuple(screen)]
            + ["-noreset", "-nolisten", "tcp"]
            + list(extra_args),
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


def start_openbox(folder, env, timeout=60):
    """openbox on env's DISPLAY, returned once it manages new windows.

    openbox runs its start-up command only then; its _NET_SUPPORTING_WM_CHECK comes
    earlier, and a window mapped in between would stay unmanaged."""
    ready = os.path.join(folder, "openbox-ready")
    with open(os.path.join(folder, "openbox.log"), "wb") as log:
        proc = subprocess.Popen(
            ["openbox", "--sm-disable", "--startup", "touch " + shlex.quote(ready)],
            stdout=subprocess.DEVNULL,
            stderr=log,
            env=env,
        )

    def started():
        if proc.poll() is not None:
            raise RuntimeError("openbox exited with %s" % proc.returncode)
        return os.path.exists(ready)

    try:
        poll(started, timeout=timeout, what="openbox")
    except BaseException:
        end_process(proc)
        raise
    return proc


def end_process(proc, timeout=5):
    """Ends a process this session started: SIGTERM, then SIGKILL if it does not go."""
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=timeout)


def run_client(args, env, check=True, input=None, timeout=20):
    """Runs a client with a session's environment; its standard output as text. With
    `check`, a failure is an error that carries what the client said."""
    result = subprocess.run(
        args, env=env, input=input, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout
    )
    if check and result.returncode != 0:
        raise RuntimeError(
            "%s failed (%d): %s" % (" ".join(args), result.returncode, result.stderr.decode())
        )
    return result.stdout.decode(errors="replace")


class XSession:
    """One private X display: Xvfb, openbox unless `wm` is false, and the environment
    for the programs run on it (`env`, DISPLAY included).

    `folder` holds the logs and the private home; without one a temporary folder is
    made and removed again by stop(). `env` replaces the private environment when
    given. Usable as a context manager."""

    folder_prefix = "tamzo-x-"

    def __init__(
        self, screen=(1024, 768), dpi=None, wm=True, xvfb_args=(), folder=None, env=None
    ):
        self.screen = screen
        self.dpi = dpi
        self.wm = wm
        self.xvfb_args = tuple(xvfb_args)
        self.folder = folder
        self._own_folder = folder is None
        self._base_env = env
        self.display = None
        self.xvfb = None
        self.openbox = None
        self.env = None

    # Subclasses and their tests have long reached the environment by this name.
    @property
    def _env(self):
        return self.env

    @_env.setter
    def _env(self, value):
        self.env = value

    # -- start and stop --

    def start(self):
        try:
            if self.folder is None:
                self.folder = private_folder(self.folder_prefix)
            self._start_display()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_display(self):
        """Xvfb, the resolution, openbox; a subclass adds what its programs need."""
        env = private_env(self.folder) if self._base_env is None else dict(self._base_env)
        self.xvfb, self.display = start_xvfb(
            self.folder, env, self.screen, timeout=15, extra_args=self.xvfb_args
        )
        env["DISPLAY"] = self.display
        self.env = env
        if self.dpi is not None:
            self.x(["xrdb", "-merge"], input=("Xft.dpi: %d\n" % self.dpi).encode())
        if self.wm:
            self.openbox = start_openbox(self.folder, env)

    def stop(self):
        """Ends the window manager and the server, and removes a folder made here."""
        for proc in (self.openbox, self.xvfb):
            end_process(proc)
        self.openbox = self.xvfb = None
        if self.folder is not None and self._own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # -- running X clients --

    def x(self, args, check=True, input=None):
        """Runs an X client on the display; its standard output as text."""
        return run_client(args, self.env, check=check, input=input)

    def screenshot(self, crop=None):
        """The screen as the X server holds it, or the rectangle `crop` (a Geometry)."""
        args = ["import", "-window", "root"]
        if crop is not None:
            args += ["-crop", "%dx%d+%d+%d" % (crop.width, crop.height, crop.x, crop.y), "+repage"]
        blob = subprocess.run(
            args + ["-depth", "8", "ppm:-"],
            env=self.env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            timeout=20,
            check=True,
        ).stdout
        return Shot.from_ppm(blob)

    def save_shot(self, shot, path):
        """A screenshot taken before (a Shot) as a picture file."""
        self.x(["convert", "ppm:-", path], input=shot.ppm())

    def save_png(self, path, crop=None):
        """The screen, or the rectangle `crop` (a Geometry) of it, as a picture file."""
        args = ["import", "-window", "root"]
        if crop is not None:
            args += ["-crop", "%dx%d+%d+%d" % (crop.width, crop.height, crop.x, crop.y), "+repage"]
        self.x(args + [path])
