"""What the end-to-end tests share beyond tamzo_toolbox: the unittest base classes that
give each test sessions of its own and end them (tamzo), what a test preloads into the
program; and, each imported on its own, the Wayland sessions: what they share
(compositor) and weston, mutter and sway with XWayland (weston, mutter, sway); the
notification session's additions for the tests (notifications) and a sound server that
records what is played (sound); a screen reader's view through AT-SPI (atspi,
atspi_probe) and Orca itself (orca); the skip for tests that run the program as another
user (users).

The package lives in tests/ and imports tamzo_toolbox from toolbox/: CTest puts both
folders on PYTHONPATH. The toolbox's names are here too, as the tests have always
reached them (`import harness as e2e`, then `e2e.poll`, `e2e.TamzoSession`).
"""

import tamzo_toolbox
from tamzo_toolbox import *  # noqa: F401,F403

from .tamzo import TamzoTestCase, preloaded

__all__ = tamzo_toolbox.__all__ + ["TamzoTestCase", "preloaded"]
