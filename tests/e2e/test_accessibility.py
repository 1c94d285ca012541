"""What a screen reader sees of Tamzo: the real program on Xvfb with openbox, a
private D-Bus session bus and the AT-SPI bus of at-spi2-core, read and driven by a
real AT-SPI client (the harness's atspi_probe.py, on libatspi).
"""

import datetime
import re
import time
import unittest

from harness import (
    DIGITS_POINT,
    Geometry,
    OK_BUTTON,
    SETTINGS_TITLE,
    TARGET_KEYS,
    TamzoTestCase,
    local_fields,
    parse_ini,
    poll,
    settings_text,
)
from harness.atspi import APP_NAME, AccessibleSession, Listener

COUNT_WORDS = re.compile(r"^(\d+) seconds? left$")
# The digits: a button, which a click or Enter presses, named Countdown.
DISPLAY_ROLE = "push-button"
# The strip's words on hover: the target, then the time left in its units.
TIME_LEFT = re.compile(r"^(?P<target>.*)\n(?P<items>.*) left$")
ITEM = re.compile(r"^(\d+) (day|hour|minute|second)s?$")
UNIT_SECONDS = {"day": 86400, "hour": 3600, "minute": 60, "second": 1}
# The settings dialog's fields, as their labels name them.
FIELD_NAMES = ("Day", "Month", "Year", "Hours", "Minutes", "Seconds")
MONTHS = (
    "January February March April May June July August September October November December"
).split()


def named(fields):
    """The target as the C locale writes it in full."""
    year, month, day, hour, minute, second = fields
    weekday = datetime.date(year, month, day).strftime("%A")
    return "%s, %d %s %d %02d:%02d:%02d" % (
        weekday, day, MONTHS[month - 1], year, hour, minute, second)


def seconds_in(words):
    """The seconds left that the words say ("1 day, 2 hours and 5 seconds left"), None
    where they do not read so."""
    m = TIME_LEFT.match(words)
    if m is None:
        return None
    items = re.split(r", | and ", m.group("items"))
    total = 0
    for item in items:
        unit = ITEM.match(item)
        if unit is None:
            return None
        total += int(unit.group(1)) * UNIT_SECONDS[unit.group(2)]
    return total


def outline(node, depth=0):
    """The tree as indented lines: role, name, text and actions."""
    line = "%s%s %r" % ("  " * depth, node["role"], node["name"])
    if "text" in node:
        line += " text=%r" % node["text"]
    if node.get("actions"):
        line += " actions=%s" % node["actions"]
    return "\n".join([line] + [outline(c, depth + 1) for c in node["children"]])


def find(node, role, name=None):
    """The first node of the tree with that role (and name), depth first."""
    if node["role"] == role and (name is None or node["name"] == name):
        return node
    for child in node["children"]:
        hit = find(child, role, name)
        if hit is not None:
            return hit
    return None


class AccessibilityTest(TamzoTestCase):
    def start(self, settings=None):
        self.session = AccessibleSession(screen=self.screen, settings=settings)
        self._sessions.append(self.session)
        self.session.start()
        return self.session

    def tree(self):
        """Polls AT-SPI until the application shows its strip with the display."""
        s = self.session

        def ready():
            if s.app.poll() is not None:
                raise RuntimeError("tamzo exited with %s" % s.app.returncode)
            app = s.probe("tree", APP_NAME)
            return app if app and find(app, DISPLAY_ROLE, "Countdown") else None

        return poll(ready, timeout=60, interval=0.5, what="Tamzo on the AT-SPI bus")

    def spoken_count(self):
        """The display's text through AT-SPI, between two counts read from the
        pixels: (pixels before, words, pixels after)."""
        s = self.session
        before = s.read_count()
        display = find(self.tree(), DISPLAY_ROLE, "Countdown")
        after = s.read_count()
        return before, display["text"], after

    def test_strip_as_a_screen_reader_sees_it(self):
        s = self.start(settings=settings_text(local_fields(time.time() - 60)))
        self.assertTrue(s.enabled["IsEnabled"])
        app = self.tree()
        print("\n" + outline(app))
        self.assertEqual(app["role"], "application")
        self.assertEqual(app["name"], APP_NAME)
        window = find(app, "frame")
        self.assertIsNotNone(window, app)
        self.assertEqual(window["name"], "Tamzo")
        display = find(window, DISPLAY_ROLE, "Countdown")
        self.assertIsNotNone(display, window)
        self.assertIn("read-only", display["states"])
        for name in ("Countdown", "Minimise", "Close"):
            button = find(window, "push-button", name)
            self.assertIsNotNone(button, "no button %r in %s" % (name, window))
            self.assertIn("Press", button["actions"])
            self.assertIn("showing", button["states"])
            # Reached by Tab.
            self.assertIn("focusable", button["states"])

    def test_display_text_is_the_count(self):
        """The display's text read through AT-SPI is the count the cells show."""
        now = time.time()
        cases = (
            # The first tick, a second after the start, takes the count off 0.
            ("target ahead", now + 5000, lambda c: c > 4000),
            ("target passed", now - 60, lambda c: c == 0),
        )
        for label, target, expected in cases:
            with self.subTest(label):
                s = self.start(settings=settings_text(local_fields(target)))
                s.wait_count(expected, timeout=30)
                before, words, after = self.spoken_count()
                print("\n%s: pixels %s, AT-SPI %r, pixels %s" % (label, before, words, after))
                m = COUNT_WORDS.match(words)
                self.assertIsNotNone(m, words)
                spoken = int(m.group(1))
                # The count may step down between the two screenshots, never up.
                self.assertTrue(before >= spoken >= after, (before, words, after))
                self.assertTrue(expected(spoken), words)
                s.stop()

    def test_no_event_per_tick(self):
        """A listening screen reader hears the dialog's focus move, and nothing from
        the display while the count runs."""
        s = self.start(settings=settings_text(local_fields(time.time() + 5000)))
        self.tree()
        w = s.strip()
        s.wait_count(lambda c: c != 0, timeout=30)
        listener = Listener(s)
        try:
            # Something that does warrant events: the settings dialog takes the focus
            # into its first field. Seen, it also proves that the program knows of
            # the listener.
            s.click_in(w, DIGITS_POINT)
            focus = listener.wait(
                lambda e: e["type"].startswith("object:state-changed:focused")
                and e["name"] == "Day",
                "the day field taking the focus",
            )
            dialog = s.wait_window(SETTINGS_TITLE)
            s.click_in(dialog, OK_BUTTON)
            s.wait_window_gone(SETTINGS_TITLE)
            # Now three changes of the count while the listener listens.
            start = s.wait_count(lambda c: True, timeout=30)
            last = s.wait_count(lambda c: c <= start - 3, timeout=30)
        finally:
            events = listener.close()
        print(
            "\nfocus event: %s; count %d -> %d; %d events from Tamzo in all: %s"
            % (focus, start, last, len(events), sorted({e["type"] for e in events}))
        )
        from_display = [
            e for e in events if e["role"] == DISPLAY_ROLE and e["name"] == "Countdown"
        ]
        self.assertEqual(from_display, [])
        # The strip's description, the time left, is read on demand, never announced.
        self.assertEqual([e for e in events if "description" in e["type"]], [])
        # The dialog's fields are given their text as it first opens; nothing else
        # changes text while the count runs.
        self.assertEqual(
            [
                e
                for e in events
                if e["type"].startswith("object:text-changed")
                and not (e["role"] == "spin-button" and e["name"] in FIELD_NAMES)
            ],
            [],
        )

    def test_time_left_on_hover(self):
        """Resting the pointer on the strip shows a tooltip, drawn on the X server, with
        the target and the time left; the strip's description says the same; the strip
        itself draws nothing new."""
        fields = local_fields(time.time() + 3 * 86400 + 3600 + 125)
        s = self.start(settings=settings_text(fields, left=300, top=200))
        self.tree()
        w = s.strip()
        s.wait_count(lambda c: c > 86400, timeout=30)
        strip = s.geometry(w)
        # The title picture and the frame, which no tick redraws.
        top = Geometry(strip.x, strip.y, strip.width, 14)
        before = s.screenshot(crop=top)
        # On the frame's bottom edge: the tooltip opens below the strip, clear of the cells.
        s.move_to(strip.x + 60, strip.y + 34)

        def tooltip():
            for wid in s.x(["xdotool", "search", "--onlyvisible", "--pid", str(s.app.pid)],
                           check=False).split():
                if int(wid) != w and "TOOLTIP" in s.prop(int(wid), "_NET_WM_WINDOW_TYPE"):
                    return int(wid)
            return None

        tip = poll(tooltip, timeout=30, interval=0.2, what="the strip's tooltip on the X server")
        place = s.geometry(tip)
        shot = s.screenshot(crop=place)
        colours = {shot.pixel(x, y) for x in range(place.width) for y in range(place.height)}
        print("\ntooltip %s, %d colours" % (place, len(colours)))
        self.assertGreater(len(colours), 2)  # text on a ground, not a blank box
        # Two lines of text: taller than one line of the strip's font, near the pointer.
        self.assertGreater(place.height, 20)
        self.assertLess(abs(place.x - (strip.x + 60)), 300)
        self.assertEqual(s.screenshot(crop=top).ppm(), before.ppm())

        # The words, as a screen reader reads them: the tooltip's and the description.
        before_count = s.read_count()
        app = s.probe("tree", APP_NAME)
        after_count = s.read_count()
        window = find(app, "frame")
        words = {"description": window["description"]}
        shown = find(app, "tool-tip")
        if shown is not None:
            words["tooltip"] = shown["name"] or shown.get("text", "")
        print("words: %r" % words)
        self.assertIn("tooltip", words, outline(app))
        for where, text in words.items():
            self.assertTrue(text.startswith(named(fields) + "\n"), (where, text))
            left = seconds_in(text)
            self.assertIsNotNone(left, (where, text))
            # The tooltip was made before the counts were read, the description between.
            self.assertTrue(after_count <= left <= before_count + 2, (where, text, before_count))

    def test_minimise_pressed_iconifies(self):
        s = self.start()
        self.tree()
        w = s.strip()
        self.assertTrue(s.probe("press", APP_NAME, "Minimise")["pressed"])
        poll(
            lambda: s.wm_state(w) == "Iconic" or "_NET_WM_STATE_HIDDEN" in s.net_wm_state(w),
            timeout=10,
            what="the strip to be iconified",
        )
        self.assertIsNone(s.app.poll())

    def test_close_pressed_ends_the_program(self):
        target = local_fields(time.time() + 3600)
        s = self.start(settings=settings_text(target, on_top=False, left=300, top=200))
        self.tree()
        self.assertEqual(s.frame_geometry(s.strip()).origin, (300, 200))
        # The program may end before its answer to the press is on its way; what
        # counts is how it ends.
        pressed = s.probe("press", APP_NAME, "Close")
        self.assertIsNot(pressed["pressed"], False, pressed)
        self.assertEqual(s.wait_exit(timeout=30), 0)
        with open(s.settings_path) as f:
            keys = parse_ini(f.read()).get("Tamzo", {})
        self.assertEqual((keys.get("Left"), keys.get("Top")), ("300", "200"))
        stored = tuple(int(keys[k]) for k in TARGET_KEYS)
        self.assertEqual(stored, target)
        self.assertEqual(keys.get("OnTop"), "0")


if __name__ == "__main__":
    unittest.main()
