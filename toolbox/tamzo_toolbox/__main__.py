"""Runs one command on a private X session of its own, without a window manager, and
ends the session with it; the command's status is the status.

    PYTHONPATH=toolbox python3 -m tamzo_toolbox COMMAND [ARGUMENT ...]

For what measures a program against a real X server outside the test suites (the
Makefile's allocation count on Xvfb, say), so that the X server is started in one
place for everything."""

import subprocess
import sys

from .xsession import XSession


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 64
    with XSession(wm=False) as session:
        env = dict(session.env, QT_QPA_PLATFORM="xcb")
        return subprocess.run(argv, env=env).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
