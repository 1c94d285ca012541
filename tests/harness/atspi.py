"""Tamzo with a screen reader's plumbing: a private D-Bus session bus, the AT-SPI bus of
at-spi2-core, and accessibility switched on as a screen reader does it, before the
program starts; read and driven through atspi_probe.py, a small AT-SPI client run by the
system's Python (which has the GObject bindings of python3-pyatspi).

Accessibility is switched on by setting the IsEnabled property of org.a11y.Status on the
session's org.a11y.Bus. Unless told otherwise, the bus launcher runs without an X
display, so it leaves no AT_SPI_BUS property on the root window by which Qt would switch
itself on anyway.
"""

import json
import os
import select
import signal
import subprocess
import time

from tamzo_toolbox.bus import end_bus, start_session_bus
from tamzo_toolbox.tamzo import TamzoSession
from tamzo_toolbox.xsession import end_process, poll

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.path.join(HERE, "atspi_probe.py")
# The Debian python, which has the GObject bindings that python3-pyatspi brings.
SYSTEM_PYTHON = "/usr/bin/python3"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
APP_NAME = "Tamzo"


def children_of(pid):
    """The process ids whose parent is pid."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def descendants(pid):
    found = []
    for child in children_of(pid):
        found.append(child)
        found.extend(descendants(child))
    return found


def end_pid(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ", 1)[1][0] != "Z"
    except OSError:
        return False


class AccessibleSession(TamzoSession):
    """A TamzoSession with its own D-Bus session bus and AT-SPI bus, accessibility
    switched on before the program starts."""

    # Whether the bus launcher, and the registry it starts, are given the X display.
    # Without it the launcher writes no AT_SPI_BUS atom, so it is the screen reader's
    # switch that turns Qt's bridge on, nothing else; with it the registry also reports
    # the mouse's buttons, as on a desktop.
    launcher_on_display = False

    def _start_display(self):
        super()._start_display()
        self.dbus = self.bus_launcher = self.enabled = None
        self.dbus, address = start_session_bus(self.folder, self._env)
        self._env["DBUS_SESSION_BUS_ADDRESS"] = address
        launcher_env = dict(self._env, GSETTINGS_BACKEND="memory")
        if not self.launcher_on_display:
            launcher_env.pop("DISPLAY", None)
        with open(os.path.join(self.folder, "at-spi.log"), "wb") as log:
            self.bus_launcher = subprocess.Popen(
                [BUS_LAUNCHER, "--launch-immediately"],
                stdout=subprocess.DEVNULL,
                stderr=log,
                env=launcher_env,
            )
        self.enabled = self.probe("enable")

    def probe(self, *args, timeout=90):
        env = dict(self._env)
        env.pop("DISPLAY", None)
        result = subprocess.run(
            [SYSTEM_PYTHON, PROBE] + list(args),
            env=env,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            timeout=timeout,
        )
        if result.returncode != 0:
            raise RuntimeError(
                "atspi_probe %s failed (%d): %s"
                % (" ".join(args), result.returncode, result.stderr.decode())
            )
        return json.loads(result.stdout.decode().strip().splitlines()[-1])

    def stop(self):
        # The program first, while its buses are still there; then the buses and
        # what they started, the registry included, which leaves their tree.
        end_process(self.app, timeout=10)
        launcher, dbus = getattr(self, "bus_launcher", None), getattr(self, "dbus", None)
        helpers = [pid for p in (launcher, dbus) if p is not None for pid in descendants(p.pid)]
        registry = (getattr(self, "enabled", None) or {}).get("registry")
        if registry and alive(registry):
            helpers.append(registry)
        end_process(launcher, timeout=10)
        end_bus(dbus)
        for pid in helpers:
            end_pid(pid)
        poll(lambda: not any(alive(p) for p in helpers), timeout=10, what="the bus helpers to end")
        self.bus_launcher = self.dbus = None
        super().stop()


class Listener:
    """atspi_probe.py listening to events, one JSON line each: by default the program's
    own (`listen`), or what `command` asks for (["buttons"]: the mouse's)."""

    def __init__(self, session, command=("listen", APP_NAME)):
        env = dict(session._env)
        env.pop("DISPLAY", None)
        self.proc = subprocess.Popen(
            [SYSTEM_PYTHON, PROBE] + list(command),
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            env=env,
        )
        self.events = []
        self._pending = b""
        if self._line(timeout=90) != "ready":
            self.close()
            raise RuntimeError("the AT-SPI listener did not start")

    def _line(self, timeout):
        """The next line the listener prints, None at its end or after timeout s."""
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return None
            chunk = os.read(fd, 4096)
            if not chunk:
                return None
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return line.decode().strip()

    def wait(self, accept, what, timeout=60):
        """Reads events until one is accepted; returns it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self._line(deadline - time.monotonic())
            if line is None:
                break
            if line.startswith("{"):
                event = json.loads(line)
                self.events.append(event)
                if accept(event):
                    return event
        raise AssertionError("no event for %s; seen: %s" % (what, self.events))

    def close(self):
        """Ends the listener; returns every event it saw."""
        if not self.proc.stdin.closed:
            self.proc.stdin.close()
        while True:
            line = self._line(timeout=60)
            if line is None:
                break
            if line.startswith("{") and "listening" not in line:
                self.events.append(json.loads(line))
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(timeout=5)
        self.proc.stdout.close()
        return self.events
