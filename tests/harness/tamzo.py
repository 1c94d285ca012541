"""The unittest base class that gives each end-to-end test Tamzo sessions of its own
(tamzo_toolbox's TamzoSession) and ends them, and what a test preloads into the
program."""

import re
import subprocess
import unittest

from tamzo_toolbox.tamzo import TamzoSession, tamzo_binary


def preloaded(*libraries):
    """LD_PRELOAD's value for loading `libraries` into the program. A sanitizer build's
    AddressSanitizer runtime must come first in the list of libraries, before any
    preloaded one: where the program links it, it is named first."""
    binary = tamzo_binary()
    first = []
    if binary is not None:
        out = subprocess.run(["ldd", binary], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
        m = re.search(r"^\s*libasan\.so\S* => (\S+)", out, re.M)
        if m:
            first.append(m.group(1))
    return ":".join(first + list(libraries))


class TamzoTestCase(unittest.TestCase):
    """Starts a session per test: override `screen`, `dpi` or call self.start()."""

    screen = (1024, 768)
    dpi = None

    def setUp(self):
        self.session = None
        self._sessions = []

    def start(
        self, settings=None, screen=None, dpi=None, launch=True, user=None, watch=False, wm=True
    ):
        self.session = TamzoSession(
            screen=screen or self.screen,
            dpi=dpi if dpi is not None else self.dpi,
            settings=settings,
            user=user,
            wm=wm,
        )
        self._sessions.append(self.session)
        self.session.start(launch=launch, watch=watch)
        return self.session

    def tearDown(self):
        outcome = getattr(self, "_outcome", None)
        failed = outcome is not None and not getattr(outcome, "success", True)
        for session in self._sessions:
            if failed:
                err = session.app_stderr()
                if err.strip():
                    print("\n--- tamzo stderr ---\n" + err[-4000:])
            session.stop()
        self._sessions = []
