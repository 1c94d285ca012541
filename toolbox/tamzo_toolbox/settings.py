"""The settings file: the text to start the program with, and what it wrote."""

import time

from .layout import SETTINGS_KEYS, TARGET_KEYS


def local_fields(when):
    """(year, month, day, hour, min, sec) of a moment, in local time as the program
    counts it."""
    t = time.localtime(when)
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec)


def settings_text(fields=None, on_top=None, left=None, top=None, extra=""):
    """A settings file with the target `fields` (as local_fields gives them), the
    on-top switch and the strip's place, each left out when None; `extra` follows."""
    lines = ["[Tamzo]"]
    if fields is not None:
        for key, value in zip(TARGET_KEYS, fields):
            lines.append("%s=%d" % (key, value))
    if on_top is not None:
        lines.append("OnTop=%d" % (1 if on_top else 0))
    if left is not None:
        lines.append("Left=%d" % left)
    if top is not None:
        lines.append("Top=%d" % top)
    return "\n".join(lines) + "\n" + extra


def tamzo_section(dialog, place, extra=""):
    """A [Tamzo] section with all nine keys in the order the program writes them:
    `dialog` is (year, month, day, hour, min, sec, ontop), `place` (left, top)."""
    values = tuple(dialog) + tuple(place)
    return "[Tamzo]\n" + "".join("%s=%d\n" % kv for kv in zip(SETTINGS_KEYS, values)) + extra


def parse_ini(text):
    """{section: {key: value}} of a simple INI text."""
    sections = {}
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key.strip()] = value.strip()
    return sections


def read_settings(path, section="Tamzo"):
    """The keys of one section of the settings file at `path`; {} when it has none."""
    with open(path, errors="replace") as f:
        return parse_ini(f.read()).get(section, {})
