"""What Tamzo's end-to-end tests, `make run`, the picture scripts and bench/compare
share: a private X session (xsession), Tamzo started and driven on it (tamzo), the
layout of its windows (layout), screenshots and the number in the LED cells (screen),
each drawing of the strip as the X server gets it and the program's answer to a ping
(probe, through the screen probe of toolbox/x11), the settings file (settings); and,
each imported on its own, a private D-Bus session bus (bus) and dunst as a notification
server on one (notifications).

The package lives in toolbox/; whoever runs a program that imports it puts that folder
on PYTHONPATH: the Makefile for everything it runs, CTest for the tests (which add
tests/ for their own harness). By hand, from the top of the repository:

    PYTHONPATH=toolbox bench/compare --help

Python standard library only, imported or run by `make run` on what
`scripts/install-deps run` installs (Xvfb, openbox, xdotool, the X utilities and
ImageMagick); the screen probe, dbus-daemon and dunst come with `scripts/install-deps
test`, and are started only where asked for.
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
from .tamzo import Geometry, TamzoSession, tamzo_binary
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
    "tamzo_binary",
]
