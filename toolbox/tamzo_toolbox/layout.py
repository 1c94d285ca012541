"""Where things are in Tamzo's windows: titles, sizes and the points a user clicks,
in each window's own client coordinates."""

STRIP_TITLE = "Tamzo"
SETTINGS_TITLE = "Tamzo - Settings"

# The countdown window's layout, in its own client coordinates.
STRIP_SIZE = (120, 36)
TITLE_POINT = (20, 7)  # on the title picture
DIGITS_POINT = (60, 22)  # on the LED cells
MINIMISE_POINT = (99, 7)  # glyph covers columns 96-103, rows 4-11
CLOSE_POINT = (110, 7)  # glyph covers columns 107-114, rows 4-11
CELLS = 12

# Where the strip starts on a screen of each size when no place is stored: the figures
# themselves, so that a wrong rule in the program cannot be copied into the tests.
START_PLACES = {(1024, 768): (226, 244), (800, 600): (170, 188)}
START_PLACE = START_PLACES[(1024, 768)]

# The settings file's keys in [Tamzo], in the order the program writes them.
SETTINGS_KEYS = ("Year", "Month", "Day", "Hour", "Min", "Sec", "OnTop", "Left", "Top")
TARGET_KEYS = SETTINGS_KEYS[:6]


def cell_origin(k):
    """Top-left of LED cell k: panel (2, 15), display (3, 1), cell (9k + 1, 1)."""
    return (2 + 3 + 9 * k + 1, 15 + 1 + 1)


# The settings dialog's controls, in its client coordinates.
SETTINGS_SIZE = (209, 193)
GROUP_BOX = (7, 7)
SPIN_FIELDS = {
    "Day": (13, 39),
    "Month": (72, 39),
    "Year": (130, 39),
    "Hour": (13, 85),
    "Min": (72, 85),
    "Sec": (130, 85),
}
ON_TOP_BOX = (13 + 6, 130 + 7)
ABOUT_BUTTON = (15 + 49, 160 + 13)
OK_BUTTON = (130 + 33, 160 + 13)


def spin_point(name):
    """A point inside the text part of a spin edit (left of its arrow buttons)."""
    x, y = SPIN_FIELDS[name]
    return (GROUP_BOX[0] + x + 14, GROUP_BOX[1] + y + 12)
