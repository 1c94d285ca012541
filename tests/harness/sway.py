"""End-to-end fixture for sway: headless, with XWayland, and Tamzo in it.

sway refuses to run as root, so when the tests run as root sway and everything
started in it run as an ordinary user (`nobody`), the folder handed to that user.
sway runs on wlroots' headless backend with the pixman renderer and no input
devices, on a private D-Bus session bus (so that nothing starts a bus of its own)
and a private runtime folder, from a config file the test writes: one output of
1024 x 768, XWayland on, and a start-up command that writes its environment to a
file, from which the fixture takes DISPLAY, WAYLAND_DISPLAY, SWAYSOCK and the bus.

sway has no pointer here: the tests read what sway does (xwininfo for XWayland's
view, `swaymsg -t get_tree` for sway's) and end the program by a signal. Teardown
asks sway to exit and ends exactly the processes the fixture started, by pid.
"""

import grp
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

import harness as e2e

OUTPUT = (1024, 768)
USER = "nobody"

_DUMP_ENV = """#!/bin/sh
env -0 > "$0.part" && mv "$0.part" "$0.env"
"""


class SwaySession:
    """sway with XWayland on a private bus and runtime folder, and Tamzo in it."""

    def __init__(self, config="", settings=None):
        self.config = config  # lines added to the base config
        self.settings = settings
        self.folder = None
        self.sway = None  # dbus-run-session, sway's parent
        self.sway_pid = None
        self.app = None
        self.others = []
        self._env = None

    # -- start and stop --

    def start(self):
        if shutil.which("sway") is None:
            raise unittest.SkipTest("sway is not installed")
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _as_user(self, command):
        if os.getuid() != 0:
            return command
        group = grp.getgrgid(pwd.getpwnam(USER).pw_gid).gr_name
        return ["setpriv", "--reuid=" + USER, "--regid=" + group, "--clear-groups", "--"] + command

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="tamzo-sway-")
        env = e2e.private_env(self.folder)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.update(
            WLR_BACKENDS="headless",
            WLR_LIBINPUT_NO_DEVICES="1",
            WLR_RENDERER="pixman",
        )
        dump = os.path.join(self.folder, "session")
        with open(dump, "w") as f:
            f.write(_DUMP_ENV)
        os.chmod(dump, 0o755)
        config = os.path.join(self.folder, "sway.config")
        with open(config, "w") as f:
            f.write(
                "xwayland enable\n"
                "output HEADLESS-1 mode %dx%d position 0 0\n"
                "exec %s\n%s\n" % (OUTPUT[0], OUTPUT[1], dump, self.config)
            )
        if self.settings is not None:
            with open(self.settings_path, "w") as f:
                f.write(self.settings)
        if os.getuid() == 0:
            user = pwd.getpwnam(USER)
            for root, dirs, files in os.walk(self.folder):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, user.pw_uid, user.pw_gid)
            os.chmod(self.folder, 0o755)

        with open(os.path.join(self.folder, "sway.log"), "wb") as log:
            self.sway = subprocess.Popen(
                self._as_user(["dbus-run-session", "--", "sway", "-c", config]),
                stdout=log,
                stderr=subprocess.STDOUT,
                env=env,
                start_new_session=True,
            )
        e2e.poll(lambda: self._given(dump + ".env"), timeout=60, what="sway's session")
        with open(dump + ".env", "rb") as f:
            given = dict(
                item.decode().split("=", 1) for item in f.read().split(b"\0") if b"=" in item
            )
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS"):
            env[name] = given[name]
        env["XDG_SESSION_TYPE"] = "wayland"
        # The socket's name holds sway's process id.
        self.sway_pid = int(re.search(r"\.(\d+)\.sock$", given["SWAYSOCK"]).group(1))
        self._env = env
        # XWayland starts at the first X connection; wait until it answers.
        e2e.poll(
            lambda: self.check_sway() or self.run(["xdpyinfo"], check=False).strip(),
            timeout=60,
            what="sway's XWayland",
        )

    def _given(self, path):
        self.check_sway()
        return os.path.exists(path)

    def check_sway(self):
        if self.sway is not None and self.sway.poll() is not None:
            raise RuntimeError("sway exited with %s:\n%s" % (self.sway.returncode, self.logs()))

    def launch(self):
        """Copies the binary beside the settings file and starts it in the session."""
        binary = e2e.tamzo_binary()
        if binary is None:
            raise unittest.SkipTest("no tamzo binary: set TAMZO_BIN")
        self.binary = os.path.join(self.folder, "tamzo")
        shutil.copy2(binary, self.binary)
        os.chmod(self.binary, 0o755)
        self.app_log = os.path.join(self.folder, "tamzo.log")
        with open(self.app_log, "wb") as log:
            self.app = subprocess.Popen(
                self._as_user([self.binary]),
                cwd=os.path.join(self.folder, "home"),
                stdout=subprocess.DEVNULL,
                stderr=log,
                env=self._env,
            )
        return self.app

    def start_other(self, command):
        proc = subprocess.Popen(
            self._as_user(command),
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
        if self.sway is not None:
            if self.sway.poll() is None and self._env is not None:
                self.run(["swaymsg", "exit"], check=False)
            try:
                self.sway.wait(timeout=30)
            except subprocess.TimeoutExpired:
                if self.sway_pid is not None:
                    try:
                        os.kill(self.sway_pid, signal.SIGTERM)
                    except ProcessLookupError:
                        pass
                e2e.end_process(self.sway, timeout=10)
            self.sway = None
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def logs(self):
        text = ""
        for name in ("tamzo.log", "sway.log"):
            try:
                with open(os.path.join(self.folder, name), "rb") as f:
                    text += "--- %s ---\n%s\n" % (name, f.read().decode(errors="replace")[-3000:])
            except (OSError, TypeError):
                pass
        return text

    # -- queries --

    def run(self, args, check=True):
        result = subprocess.run(
            self._as_user(args),
            env=self._env,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            timeout=30,
        )
        if check and result.returncode != 0:
            raise RuntimeError(
                "%s failed (%d): %s" % (" ".join(args), result.returncode, result.stderr.decode())
            )
        return result.stdout.decode(errors="replace")

    def check_running(self, doing):
        self.check_sway()
        if self.app is not None and self.app.poll() is not None:
            raise RuntimeError(
                "tamzo exited with %s while %s:\n%s" % (self.app.returncode, doing, self.logs())
            )

    def wait_x_window(self, title, timeout=30.0):
        def found():
            self.check_running("waiting for %r" % title)
            args = ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)]
            shown = [int(w) for w in self.run(args, check=False).split()]
            return shown[0] if len(shown) == 1 else None

        return e2e.poll(found, timeout=timeout, what="X window %r" % title)

    def x_geometry(self, wid):
        """Absolute (x, y, width, height) of a window's inside, or None once it is gone."""
        out = self.run(["xwininfo", "-id", str(wid)], check=False)
        fields = []
        for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            m = re.search(r"%s:\s+(-?\d+)" % name, out)
            if m is None:
                return None
            fields.append(int(m.group(1)))
        return tuple(fields)

    def view(self, wid):
        """sway's node for an X window: type, rect, sticky, ..., or None."""

        def walk(node):
            if node.get("window") == wid:
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None

        return walk(json.loads(self.run(["swaymsg", "-r", "-t", "get_tree"])))

    def window_count(self, wid):
        """The count a window shows, from its own picture on XWayland, or None."""
        blob = subprocess.run(
            self._as_user(["import", "-window", str(wid), "-depth", "8", "ppm:-"]),
            env=self._env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            timeout=30,
        ).stdout
        if not blob:
            return None
        return e2e.cells_to_count(e2e.read_cells(e2e.Shot.from_ppm(blob), (0, 0)))


class SwayTestCase(unittest.TestCase):
    def setUp(self):
        self._sessions = []

    def start(self, config="", settings=None):
        session = SwaySession(config=config, settings=settings)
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
