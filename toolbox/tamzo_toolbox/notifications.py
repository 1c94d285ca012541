"""A real notification server for a session: dunst on the session's X display and a
private session bus that starts nothing on demand, read with dunstctl.

dunst keeps what it shows until it is closed (no timeout here), and a notification
reaches `dunstctl history` once it is closed: history() closes all that are shown,
then reads. Each entry comes back as a plain dict (appname, summary, body, ...).
"""

import json
import os
import subprocess

from .bus import end_bus, start_session_bus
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


class NotifySession(TamzoSession):
    """A TamzoSession on a private session bus that starts nothing on demand (or only
    the services in `service_dirs`), with dunst serving notifications on it unless
    `server` is false (or `server` itself, a class like NotificationServer's).

    A subclass that adds a service the notification server must reach starts it in
    _start_bus() before this one's, and ends it in _stop_bus() after."""

    folder_prefix = "tamzo-notify-"

    def __init__(self, server=True, icon_path="", service_dirs=(), **kwargs):
        super().__init__(**kwargs)
        self.server_class = server if isinstance(server, type) else (
            NotificationServer if server else None)
        self.icon_path = icon_path
        self.service_dirs = list(service_dirs)
        self.bus = self.server = None

    def _start_display(self):
        super()._start_display()
        self._start_bus()

    def _start_bus(self):
        """The session bus, and the notification server on it."""
        self.bus, address = start_session_bus(self.folder, self.env, self.service_dirs)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        if self.server_class is not None:
            self.server = self.server_class(self.folder, self.env, self.icon_path).start()

    def stop(self):
        # The program first, while the bus it talks to is still there.
        end_process(self.app, timeout=10)
        self._stop_bus()
        super().stop()

    def _stop_bus(self):
        if self.server is not None:
            self.server.stop()
        end_bus(self.bus)
        self.server = self.bus = None
