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

import json
import os
import pwd
import re
import shutil
import subprocess
import unittest

import harness as e2e

from tamzo_toolbox.xsession import as_user

from .compositor import CompositorSession, CompositorTestCase, read_env_dump

OUTPUT = (1024, 768)
USER = "nobody"

_DUMP_ENV = """#!/bin/sh
env -0 > "$0.part" && mv "$0.part" "$0.env"
"""


class SwaySession(CompositorSession):
    """sway with XWayland on a private bus and runtime folder, and Tamzo in it."""

    name = "sway"
    log_names = ("sway.log",)

    def __init__(self, config="", settings=None):
        super().__init__(settings=settings)
        self.config = config  # lines added to the base config
        # `compositor` is dbus-run-session, sway's parent.

    # -- start and stop --

    def start(self):
        if shutil.which("sway") is None:
            raise unittest.SkipTest("sway is not installed")
        return super().start()

    def _as_user(self, command):
        if os.getuid() != 0:
            return command
        return as_user(command, USER)

    def _start(self):
        env = self._private_env()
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
        # Written now, to be handed to sway's user with the rest of the folder.
        self._write_settings()
        if os.getuid() == 0:
            user = pwd.getpwnam(USER)
            for root, dirs, files in os.walk(self.folder):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, user.pw_uid, user.pw_gid)
            os.chmod(self.folder, 0o755)

        with open(os.path.join(self.folder, "sway.log"), "wb") as log:
            self.compositor = subprocess.Popen(
                self._as_user(["dbus-run-session", "--", "sway", "-c", config]),
                stdout=log,
                stderr=subprocess.STDOUT,
                env=env,
                start_new_session=True,
            )
        e2e.poll(lambda: self._written(dump + ".env"), timeout=60, what="sway's session")
        given = read_env_dump(dump + ".env")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS"):
            env[name] = given[name]
        env["XDG_SESSION_TYPE"] = "wayland"
        # The socket's name holds sway's process id.
        self.compositor_pid = int(re.search(r"\.(\d+)\.sock$", given["SWAYSOCK"]).group(1))
        self._env = env
        # XWayland starts at the first X connection; wait until it answers.
        e2e.poll(
            lambda: self.check_compositor() or self.x(["xdpyinfo"], check=False).strip(),
            timeout=60,
            what="sway's XWayland",
        )

    def launch(self):
        """Starts the binary in the session, beside the settings file written at start."""
        return self._start_app(self._env)

    def _stop_compositor(self):
        if self.compositor is not None and self.compositor.poll() is None and self._env is not None:
            self.x(["swaymsg", "exit"], check=False)
        self._await_compositor()

    # -- queries --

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

        return walk(json.loads(self.x(["swaymsg", "-r", "-t", "get_tree"])))


class SwayTestCase(CompositorTestCase):
    session_class = SwaySession
