"""What the notification tests add to tamzo_toolbox's notification session: a sound
server beside it, GNOME's notification-daemon (a server that plays the sound a
notification names) in dunst's place, and the Notify calls read off the bus with
dbus-monitor."""

import os
import re
import subprocess

from tamzo_toolbox import notifications
from tamzo_toolbox.notifications import SERVICE, NotificationServer, name_has_owner
from tamzo_toolbox.xsession import end_process, poll

from .sound import SoundServer

__all__ = [
    "BusMonitor",
    "NotificationServer",
    "NotifySession",
    "SoundingNotificationServer",
    "notify_arguments",
]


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


class NotifySession(notifications.NotifySession):
    """tamzo_toolbox's NotifySession; with `sound`, a sound server records what every
    program of the session plays (self.sound, a SoundServer), started before the bus so
    that the notification server too plays into it."""

    def __init__(self, sound=False, **kwargs):
        super().__init__(**kwargs)
        self.with_sound = sound
        self.sound = None

    def _start_bus(self):
        if self.with_sound:
            self.sound = SoundServer(self.folder).start()
            self.env.update(self.sound.env)
        super()._start_bus()

    def _stop_bus(self):
        super()._stop_bus()
        if self.sound is not None:
            self.sound.stop()
        self.sound = None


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
