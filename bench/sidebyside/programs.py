"""The programs bench/compare starts and the world they start in: bench's frame-probe,
which starts the clients and reports their starts and frames, the plan it reads, the
clients' environment and Tamzo's settings file.

Start to first frame: from the fork that executes the program to the first moment
its window's pixels, as the X server holds them, show more than one colour. The
probe learns of each drawing through a DAMAGE report on the root window and then
reads the window's pixels; the same rule for all three. Each program is started
--starts times, one at a time; the median is shown. The CPU time the program has
used by then (all threads, schedstat) is given too: on a busy machine it varies
far less than the time.
"""

import json
import os
import subprocess
import threading
import time

TARGET_AHEAD = 3 * 3600  # seconds: a few hours, so the count steps every second

# Where each window stands: side by side, none covering another.
TAMZO_PLACE = (20, 20)
REFERENCE_PLACE = (20, 80)
XCLOCK_PLACE = (20, 140)


class Probe:
    """bench's frame-probe: starts the clients, reports starts and frames."""

    def __init__(self, probe_bin, plan_path, env):
        self.proc = subprocess.Popen([probe_bin, plan_path], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=env, text=True)
        self.events = []
        self.ready = {}
        self.lock = threading.Lock()
        self.all_ready = threading.Event()
        self.count = 0
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def expect(self, count):
        self.count = count

    def _read(self):
        for line in self.proc.stdout:
            event = json.loads(line)
            with self.lock:
                self.events.append(event)
                if event["e"] == "ready":
                    self.ready[event["c"]] = event["pid"]
                    if len(self.ready) == self.count:
                        self.all_ready.set()
        self.all_ready.set()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.reader.join(timeout=10)


def write_plan(path, starts, clients):
    with open(path, "w") as plan:
        plan.write("starts %d\n" % starts)
        for c in clients:
            plan.write("client %s %s %d\n" % (c["name"], c["kind"], c.get("target_ms", 0)))
            if c.get("cwd"):
                plan.write("cwd %s\n" % c["cwd"])
            for arg in c["argv"]:
                plan.write("arg %s\n" % arg)


def client_env(display, runtime_dir):
    """The user's environment without what would tie a client to the user's own
    session (its D-Bus, Wayland, Qt overrides): the same for all three."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("QT_") and k not in (
               "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER",
               "XDG_SESSION_TYPE", "DESKTOP_SESSION", "XAUTHORITY")}
    env["DISPLAY"] = display
    env["XDG_RUNTIME_DIR"] = runtime_dir
    return env


def target_settings(folder):
    """Tamzo's settings file with a target a few hours ahead, on a whole second, and
    the strip's place; returns the target in ms since the epoch."""
    target = int(time.time()) + TARGET_AHEAD
    local = time.localtime(target)
    with open(os.path.join(folder, "TAMZO.CFG"), "w") as f:
        f.write("[Tamzo]\nLeft=%d\nTop=%d\nYear=%d\nMonth=%d\nDay=%d\nHour=%d\nMin=%d\nSec=%d\n"
                "OnTop=0\n" % (TAMZO_PLACE + (local.tm_year, local.tm_mon, local.tm_mday,
                                               local.tm_hour, local.tm_min, local.tm_sec)))
    return int(time.mktime(local)) * 1000
