"""A private D-Bus session bus for one session, so that nothing the tests start reaches
the user's own bus.

By default the bus is dbus-daemon's standard session bus, which starts the services of
the system's service folders on demand (the AT-SPI bus, say). Given its own service
folders it runs on a configuration of its own that names those alone; with none, a
call to a name nobody owns fails instead of starting a program: a session without a
notification server stays without one.
"""

import os
import subprocess

from .xsession import end_process

# Like the standard session configuration, with service folders of its own.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=%(folder)s</listen>%(service_dirs)s
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_session_bus(folder, env, service_dirs=None):
    """dbus-daemon for a session whose files are in `folder`, run with `env` less any bus
    address of the caller's; returns (process, address). `service_dirs`: the folders of
    the services it starts on demand, None for the system's. The process's standard
    output is a pipe the caller closes once it has ended it (end_bus does both)."""
    env = dict(env)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if service_dirs is None:
        command = ["dbus-daemon", "--session"]
    else:
        config = os.path.join(folder, "session-bus.conf")
        dirs = "".join("\n  <servicedir>%s</servicedir>" % d for d in service_dirs)
        with open(config, "w") as f:
            f.write(BUS_CONFIG % {"folder": folder, "service_dirs": dirs})
        command = ["dbus-daemon", "--config-file=" + config]
    proc = subprocess.Popen(
        command + ["--nofork", "--print-address=1"],
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        env=env,
    )
    address = proc.stdout.readline().decode().strip()
    if not address:
        proc.kill()
        proc.wait()
        proc.stdout.close()
        raise RuntimeError("dbus-daemon gave no address")
    return proc, address


def end_bus(proc, timeout=10):
    """Ends a bus start_session_bus started, and closes its pipe."""
    if proc is None:
        return
    end_process(proc, timeout=timeout)
    if proc.stdout is not None:
        proc.stdout.close()
