"""A real notification server for a session: dunst on the session's X display and a
private session bus that starts nothing on demand, read with dunstctl.

dunst keeps what it shows until it is closed (no timeout here), and a notification
reaches `dunstctl history` once it is closed: history() closes all that are shown,
then reads. Each entry comes back as a plain dict (appname, summary, body, ...).
"""

import json
import os
import re
import subprocess

from .bus import end_bus, start_session_bus
from .sound import SoundServer
from .tamzo import TamzoSession
from .xsession import end_process, poll, run_client

SERVICE = "org.freedesktop.Notifications"

DUNSTRC = """[global]
    monitor = 0
    follow = none
    width = 420
    origin = top-right
    offset = 16x16
    font = Liberation Sans 11
    frame_width = 2
    padding = 10
    horizontal_padding = 10
    icon_position = left
    min_icon_size = 48
    max_icon_size = 48
    icon_path = %(icon_path)s
    format = "<b>%%a</b>\\n<b>%%s</b>\\n%%b"
    history_length = 50
    idle_threshold = 0
    show_age_threshold = -1
    markup = full

[urgency_low]
    background = "#202020"
    foreground = "#e0e0e0"
    timeout = 0

[urgency_normal]
    background = "#202020"
    foreground = "#e0e0e0"
    frame_color = "#00c060"
    timeout = 0

[urgency_critical]
    background = "#202020"
    foreground = "#ffffff"
    timeout = 0
"""


class NotificationServer:
    """dunst on env's display and bus; `icon_path` is where it looks for icons by name."""

    def __init__(self, folder, env, icon_path=""):
        self.folder = folder
        self.env = env
        self.icon_path = icon_path
        self.proc = None

    def start(self):
        config = os.path.join(self.folder, "dunstrc")
        with open(config, "w") as f:
            f.write(DUNSTRC % {"icon_path": self.icon_path})
        with open(os.path.join(self.folder, "dunst.log"), "wb") as log:
            self.proc = subprocess.Popen(
                ["dunst", "-config", config], stdout=log, stderr=subprocess.STDOUT, env=self.env
            )
        poll(self._serving, timeout=30, what="dunst on the bus")
        return self

    def _serving(self):
        if self.proc.poll() is not None:
            raise RuntimeError("dunst exited with %s" % self.proc.returncode)
        return name_has_owner(self.env, SERVICE)

    def stop(self):
        end_process(self.proc, timeout=10)
        self.proc = None

    def ctl(self, *args):
        return run_client(["dunstctl"] + list(args), self.env)

    def displayed(self):
        """How many notifications dunst shows now."""
        return int(self.ctl("count", "displayed").split(":")[-1])

    def history(self):
        """Closes what is shown, then every notification received so far, oldest first."""
        self.ctl("close-all")
        data = json.loads(self.ctl("history"))["data"][0]
        entries = [{k: v["data"] for k, v in entry.items()} for entry in data]
        return sorted(entries, key=lambda e: e["id"])


def name_has_owner(env, name):
    out = run_client(
        [
            "dbus-send",
            "--session",
            "--print-reply",
            "--dest=org.freedesktop.DBus",
            "/org/freedesktop/DBus",
            "org.freedesktop.DBus.NameHasOwner",
            "string:" + name,
        ],
        env,
    )
    return "boolean true" in out


class SoundingNotificationServer:
    """GNOME's stand-alone notification daemon on env's display and bus: a server that
    says it plays the sound a notification names (the "sound" capability), and does."""

    PROGRAM = "/usr/lib/notification-daemon/notification-daemon"

    def __init__(self, folder, env, icon_path=""):
        self.folder = folder
        self.env = env
        self.proc = None

    def start(self):
        with open(os.path.join(self.folder, "notification-daemon.log"), "wb") as log:
            self.proc = subprocess.Popen([self.PROGRAM], stdout=log, stderr=subprocess.STDOUT,
                                         env=self.env)
        poll(self._serving, timeout=30, what="notification-daemon on the bus")
        return self

    def _serving(self):
        if self.proc.poll() is not None:
            raise RuntimeError("notification-daemon exited with %s" % self.proc.returncode)
        return name_has_owner(self.env, SERVICE)

    def stop(self):
        end_process(self.proc, timeout=10)
        self.proc = None


class NotifySession(TamzoSession):
    """A TamzoSession on a private session bus that starts nothing on demand (or only
    the services in `service_dirs`), with dunst serving notifications on it unless
    `server` is false (or `server` itself, a class like NotificationServer's). With
    `sound`, a sound server records what every program of the session plays
    (self.sound, a SoundServer)."""

    folder_prefix = "tamzo-notify-"

    def __init__(self, server=True, icon_path="", service_dirs=(), sound=False, **kwargs):
        super().__init__(**kwargs)
        self.server_class = server if isinstance(server, type) else (
            NotificationServer if server else None)
        self.icon_path = icon_path
        self.service_dirs = list(service_dirs)
        self.with_sound = sound
        self.bus = self.server = self.sound = None

    def _start_display(self):
        super()._start_display()
        if self.with_sound:
            self.sound = SoundServer(self.folder).start()
            self.env.update(self.sound.env)
        self.bus, address = start_session_bus(self.folder, self.env, self.service_dirs)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        if self.server_class is not None:
            self.server = self.server_class(self.folder, self.env, self.icon_path).start()

    def stop(self):
        # The program first, while the bus it talks to is still there.
        end_process(self.app, timeout=10)
        if self.server is not None:
            self.server.stop()
        end_bus(self.bus)
        if self.sound is not None:
            self.sound.stop()
        self.server = self.bus = self.sound = None
        super().stop()


class BusMonitor:
    """dbus-monitor on env's bus, keeping every Notify call made on it in a file, as
    dbus-monitor prints them (the hints included, which dunst's history leaves out)."""

    RULE = "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"

    def __init__(self, folder, env):
        self.path = os.path.join(folder, "notify-calls.txt")
        with open(self.path, "wb") as out:
            self.proc = subprocess.Popen(
                ["dbus-monitor", "--session", self.RULE],
                stdout=out,
                stderr=subprocess.DEVNULL,
                env=env,
            )
        # dbus-monitor says first that it became a monitor (a NameLost/NameAcquired pair).
        poll(lambda: os.path.getsize(self.path) > 0, timeout=30, what="dbus-monitor")

    def calls(self):
        """The Notify calls seen so far, each as the text dbus-monitor printed."""
        with open(self.path, errors="replace") as f:
            text = f.read()
        return [block for block in text.split("\nmethod call ")[1:] if "member=Notify" in block]

    def stop(self):
        end_process(self.proc)


def notify_arguments(call):
    """The arguments of one Notify call as BusMonitor keeps it: app_name, app_icon,
    summary, body and the hints whose values are strings or booleans."""
    top = re.findall(r'^   string "(.*)"$', call, re.M)
    hints = dict(re.findall(r'string "([^"]*)"\n\s*variant\s+string "([^"]*)"', call))
    hints.update((name, value == "true") for name, value in
                 re.findall(r'string "([^"]*)"\n\s*variant\s+boolean (true|false)', call))
    app_name, app_icon, summary, body = top[:4]
    return {"app_name": app_name, "app_icon": app_icon, "summary": summary, "body": body,
            "hints": hints}
