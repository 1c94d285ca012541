"""What the end-to-end tests, bench/compare and the screenshot scripts share: a private
X session (xsession), Tamzo started and driven on it (tamzo), the layout of its windows
(layout), screenshots and the number in the LED cells (screen), each drawing of the
strip as the X server gets it and the program's answer to a ping (probe), the settings
file (settings); and, each imported on its own, the Wayland sessions: what they share
(compositor) and weston, mutter and sway with XWayland (weston, mutter, sway); a
private D-Bus session bus (bus), and dunst as a notification server on one
(notifications).

The package lives in tests/; whoever runs a program that imports it puts that folder
on PYTHONPATH: CTest for the tests (tests/e2e and tests/install), the Makefile for
everything it runs. By hand, from the top of the repository:

    PYTHONPATH=tests bench/compare --help

Python standard library only; the X programs it runs come from scripts/install-deps.
"""

from .layout import (
    ABOUT_BUTTON,
    CELLS,
    CLOSE_POINT,
    DIGITS_POINT,
    GROUP_BOX,
    MINIMISE_POINT,
    OK_BUTTON,
    ON_TOP_BOX,
    SETTINGS_KEYS,
    SETTINGS_SIZE,
    SETTINGS_TITLE,
    SPIN_FIELDS,
    START_PLACE,
    START_PLACES,
    STRIP_SIZE,
    STRIP_TITLE,
    TARGET_KEYS,
    TITLE_POINT,
    cell_origin,
    spin_point,
)
from .probe import Frame, ScreenProbe
from .screen import GLYPHS, UNLIT, Shot, cells_to_count, count_shown, ink_box, read_cells
from .settings import local_fields, parse_ini, read_settings, settings_text, tamzo_section
from .tamzo import Geometry, TamzoSession, TamzoTestCase, preloaded, tamzo_binary
from .xsession import (
    WindowGone,
    XSession,
    as_user,
    drag_by_pointer,
    end_process,
    poll,
    private_env,
    start_openbox,
    start_xvfb,
)

__all__ = [
    "ABOUT_BUTTON",
    "CELLS",
    "CLOSE_POINT",
    "DIGITS_POINT",
    "GLYPHS",
    "GROUP_BOX",
    "MINIMISE_POINT",
    "OK_BUTTON",
    "ON_TOP_BOX",
    "SETTINGS_KEYS",
    "SETTINGS_SIZE",
    "SETTINGS_TITLE",
    "SPIN_FIELDS",
    "START_PLACE",
    "START_PLACES",
    "STRIP_SIZE",
    "STRIP_TITLE",
    "TARGET_KEYS",
    "TITLE_POINT",
    "UNLIT",
    "Frame",
    "Geometry",
    "ScreenProbe",
    "Shot",
    "TamzoSession",
    "TamzoTestCase",
    "WindowGone",
    "XSession",
    "as_user",
    "cell_origin",
    "cells_to_count",
    "count_shown",
    "drag_by_pointer",
    "end_process",
    "ink_box",
    "local_fields",
    "parse_ini",
    "poll",
    "private_env",
    "read_cells",
    "read_settings",
    "settings_text",
    "spin_point",
    "start_openbox",
    "start_xvfb",
    "tamzo_section",
    "preloaded",
    "tamzo_binary",
]
