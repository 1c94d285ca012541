"""What a blind user hears of Tamzo: the screen reader Orca itself, Debian's, running
on the private session's AT-SPI bus before the real program starts on Xvfb with openbox,
driven by real key presses and clicks through XTest; what it speaks is read from its own
debug log (harness.orca), the texts it sends to speech-dispatcher.

Orca's own keys are those of its desktop layout: KP_Up speaks the flat review's current
line, KP_Down its current character, KP_Right moves to the next word and speaks it.
"""

import re
import time
import unittest

from harness import (
    DIGITS_POINT,
    GROUP_BOX,
    SETTINGS_TITLE,
    SPIN_FIELDS,
    TamzoTestCase,
    local_fields,
    poll,
    settings_text,
)
from harness.atspi import Listener
from harness.orca import OrcaSession

COUNT = re.compile(r"^(\d+) seconds? left$")
# The strip's description as Orca reads it: the target, then the time left.
TIME_LEFT = re.compile(r"^.*\n.* left\.?$", re.S)
DIALOG = "Tamzo - Settings dialog."
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
# Corners of the strip's parts, in its own coordinates: the digits' display, the
# minimise glyph, the close glyph (where a focus mark draws its frame).
MARK_CORNERS = {"digits": (5, 16), "minimise": (96, 4), "close": (107, 4)}
# The year field's up arrow, in the dialog: the spin edit's right 16 pixels, top half.
YEAR_UP_ARROW = (
    GROUP_BOX[0] + SPIN_FIELDS["Year"][0] + 53 - 8,
    GROUP_BOX[1] + SPIN_FIELDS["Year"][1] + 6,
)


def after(texts, first, then):
    """Whether `then` comes somewhere after `first` in the spoken texts."""
    return first in texts and then in texts[texts.index(first) + 1:]


class OrcaTest(TamzoTestCase):
    # A target 5400-odd seconds ahead: the count's first digit stays 5 for the test.
    AHEAD = 5460

    def start(self, fields=None):
        """Orca, then Tamzo; returns once Orca has announced the strip as it became
        active: its name and role, and its description, the time left."""
        if fields is None:
            fields = local_fields(time.time() + self.AHEAD)
        self.fields = fields
        s = OrcaSession(screen=self.screen, settings=settings_text(fields))
        self.session = s
        self._sessions.append(s)
        s.start(launch=False)
        self.speech = s.orca_log
        mark = self.speech.mark()
        s.launch()
        self.strip = s.strip()
        self.speech.wait_spoken("Tamzo frame.", since=mark, what="the strip")
        self.speech.wait_spoken(TIME_LEFT.match, since=mark, what="the strip's time left")
        return s

    def tearDown(self):
        outcome = getattr(self, "_outcome", None)
        if outcome is not None and not getattr(outcome, "success", True):
            for s in self._sessions:
                if getattr(s, "orca_log", None) is not None:
                    print("\n--- Orca's speech ---\n%s" % s.orca_log.spoken())
        super().tearDown()

    def keys(self, *keys):
        """Presses the keys; returns the mark of the log before them."""
        mark = self.speech.mark()
        self.session.key(*keys)
        return mark

    def pixel(self, corner):
        g = self.session.geometry(self.strip)
        x, y = MARK_CORNERS[corner]
        shot = self.session.screenshot()
        return shot.pixel(g.x + x, g.y + y)

    def count_words(self, mark):
        """The count Orca read after the mark, checked against the cells around it."""
        s = self.session
        before = s.read_count()
        words = self.speech.wait_spoken(COUNT.match, since=mark, what="the count")
        after_ = s.read_count()
        spoken = int(COUNT.match(words).group(1))
        # The count may step down between the reads, never up.
        self.assertTrue(before + 1 >= spoken >= after_, (before, words, after_))
        return spoken

    # -- the count in flat review --

    def test_flat_review_reads_the_count(self):
        """Orca's flat review finds the count's words where the digits are drawn: the
        line, its first character, the next word. Nothing is said per tick meanwhile."""
        s = self.start()
        s.wait_count(lambda c: c > 5000, timeout=30)
        mark = self.speech.mark()
        s.let_ticks(2)
        spoken = self.count_words(self.keys("KP_Up"))
        # Between the strip's announcement and the line, the ticks said nothing: Orca
        # handles the events in order, and the key came after them.
        self.assertEqual(
            [t for t in self.speech.spoken(mark) if not COUNT.match(t)], [], "spoken per tick"
        )
        cases = (
            ("KP_Down", lambda t: t == str(spoken)[0], "the first digit"),
            ("KP_Right", lambda t: t.strip() == "seconds", "the next word"),
        )
        for key, accept, what in cases:
            with self.subTest(key):
                self.speech.wait_spoken(accept, since=self.keys(key), what=what)
        print("\nflat review: %s" % self.speech.spoken(mark))

    # -- the strip by keyboard --

    def test_tab_walks_the_strip(self):
        """Tab and Shift+Tab walk the digits and the two glyphs, each announced with its
        name and role; the focus mark shows where the keyboard brought the focus, and
        nowhere before."""
        s = self.start()
        s.wait_count(lambda c: c > 5000, timeout=30)
        for corner in MARK_CORNERS:
            self.assertEqual(self.pixel(corner), BLACK, corner)
        steps = (
            ("Tab", "Countdown push button.", "digits"),
            ("Tab", "Minimise push button.", "minimise"),
            ("Tab", "Close push button.", "close"),
            ("Tab", "Countdown push button.", "digits"),
            ("shift+Tab", "Close push button.", "close"),
        )
        for key, announced, marked in steps:
            with self.subTest(key=key, announced=announced):
                mark = self.keys(key)
                self.speech.wait_spoken(announced, since=mark, what=announced)
                if marked == "digits":
                    # Then its description: the count.
                    words = self.speech.wait_spoken(
                        lambda t: COUNT.match(t.rstrip(".")), since=mark, what="the count")
                    self.assertGreater(int(COUNT.match(words.rstrip(".")).group(1)), 5000)
                # Drawn once the strip has handled the key.
                s.handled(self.strip)
                for corner in MARK_CORNERS:
                    self.assertEqual(
                        self.pixel(corner), WHITE if corner == marked else BLACK, corner)
        # Enter on the close glyph presses it.
        self.keys("Return")
        self.assertEqual(s.wait_exit(timeout=30), 0)

    # -- the settings dialog's fields --

    def open_settings_by_keyboard(self):
        mark = self.keys("Tab")
        self.speech.wait_spoken("Countdown push button.", since=mark)
        mark = self.keys("Return")
        self.dialog = self.session.wait_window(SETTINGS_TITLE)
        return mark

    def test_fields_are_spin_buttons(self):
        """Each field is a spin button with its whole value; a change by the keys, by
        typing or by an arrow is told as the new value."""
        year = local_fields(time.time())[0] + 1
        self.start(fields=(year, 12, 18, 9, 15, 0))
        mark = self.open_settings_by_keyboard()
        self.speech.wait_spoken("Day 18 spin button.", since=mark, what="the day field")
        steps = (
            (("Up",), ["19"]),
            (("Down",), ["18"]),
            (("Tab",), ["Month 12 spin button."]),
            (("Tab",), ["Year %d spin button." % year]),
            (("Up",), [str(year + 1)]),
            (("End", "BackSpace"), [str(year + 1)[:3]]),
            (("9",), [str(year + 1)[:3] + "9"]),
            ("up arrow", [str(int(str(year + 1)[:3] + "9") + 1)]),
        )
        for keys, told in steps:
            with self.subTest(keys=keys):
                mark = self.speech.mark()
                if keys == "up arrow":
                    self.session.click_in(self.dialog, YEAR_UP_ARROW)
                else:
                    self.session.key(*keys)
                for text in told:
                    self.speech.wait_spoken(text, since=mark, what=text)
        # The year is read whole, never cut to three digits while it has four.
        years = [t for t in self.speech.spoken() if re.fullmatch(r"Year \d+ spin button\.", t)]
        self.assertEqual(years, ["Year %d spin button." % year])
        print("\nfields: %s" % self.speech.spoken())

    # -- the dialog as it opens --

    def open_by_click(self, orca_late):
        """Clicks the digits: with Orca done with the press before the release, or with
        Orca held (as when it is busy) from before the press until the dialog is active,
        so that it handles the press only then."""
        s = self.session
        buttons = Listener(s, ("buttons",))
        try:
            g = s.geometry(self.strip)
            s.move_to(g.x + DIGITS_POINT[0], g.y + DIGITS_POINT[1])
            mark = self.speech.mark()
            if orca_late:
                s.pause_orca()
            s.xdotool("mousedown", 1)
            # The registry has sent the press: it is in Orca's queue.
            buttons.wait(lambda e: e["type"] == "mouse:button:1p", "the press")
            if not orca_late:
                self.speech.wait_line(
                    "^^^^^ PROCESS OBJECT EVENT mouse:button:1p ^^^^^", since=mark,
                    what="Orca handling the press")
            s.xdotool("mouseup", 1)
            dialog = s.wait_window(SETTINGS_TITLE)
            poll(lambda: s.x(["xprop", "-root", "_NET_ACTIVE_WINDOW"]).split()[-1] == hex(dialog),
                 timeout=30, what="the dialog to be the active window")
            # The program has handled the activation, and told it.
            s.handled(dialog)
        finally:
            if orca_late:
                s.resume_orca()
            buttons.close()
        return mark

    def test_dialog_announced_as_it_opens(self):
        """However it is opened and however Orca's handling of the press falls, Orca says
        the dialog's title, then its first field with role and value."""
        cases = ("Enter on the digits", "click, Orca in time", "click, Orca late")
        for case in cases:
            with self.subTest(case):
                self.start(fields=(local_fields(time.time())[0] + 1, 12, 18, 9, 15, 0))
                if case.startswith("Enter"):
                    mark = self.open_settings_by_keyboard()
                else:
                    mark = self.open_by_click(orca_late=case.endswith("late"))
                field = "Day 18 spin button."
                self.speech.wait_spoken(
                    lambda t: after(self.speech.spoken(mark), DIALOG, field) and t == field,
                    since=mark, what="the dialog's title, then the day field")
                print("\n%s: %s" % (case, self.speech.spoken(mark)))
                self.session.stop()


if __name__ == "__main__":
    unittest.main()
