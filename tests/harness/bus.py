"""A private D-Bus session bus for one session, so that nothing the tests start reaches
the user's own bus.

By default the bus is dbus-daemon's standard session bus, which starts the services of
the system's service folders on demand (the AT-SPI bus, say). Without activation it
runs on a configuration of its own that names no service folder, so a call to a name
nobody owns fails instead of starting a program: a session without a notification
server stays without one.
"""

import os
import subprocess

from .xsession import end_process

# Like the standard session configuration, less the service folders.
NO_ACTIVATION_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_session_bus(folder, env, activation=True):
    """dbus-daemon for a session whose files are in `folder`, run with `env` less any bus
    address of the caller's; returns (process, address). The process's standard output
    is a pipe the caller closes once it has ended it (end_bus does both)."""
    env = dict(env)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if activation:
        command = ["dbus-daemon", "--session"]
    else:
        config = os.path.join(folder, "session-bus.conf")
        with open(config, "w") as f:
            f.write(NO_ACTIVATION_CONFIG % folder)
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
