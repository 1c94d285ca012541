#!/usr/bin/env python3
"""The counting strip as a user sees it: the real binary on Xvfb with openbox."""

import datetime
import signal
import time
import unittest

import harness as e2e


# The settings dialog opens over the strip's start position; tests that read the
# count while it is open keep the strip clear of it.
CLEAR = dict(left=600, top=500)


# Xvfb's screen changes as a monitor's would, through RandR: a 640 x 480 mode for its one
# output ("screen", 1024 x 768 at the start), and that output made the left one of two
# monitors of 512 x 768, which Qt takes for two screens.
MODE_640x480 = ["640x480", "25.175", "640", "656", "752", "800", "480", "490", "492", "525"]
SMALLER_MODE = [["xrandr", "--newmode"] + MODE_640x480, ["xrandr", "--addmode", "screen", "640x480"]]
SHRINK = [["xrandr", "--output", "screen", "--mode", "640x480"]]
TWO_MONITORS = [
    ["xrandr", "--setmonitor", "left", "512/135x768/203+0+0", "screen"],
    ["xrandr", "--setmonitor", "right", "512/135x768/203+512+0", "none"],
]
UNPLUG_RIGHT = [["xrandr", "--delmonitor", "right"]]
# The start places on what is left then, the figures themselves: on 640 x 480, and on
# the left monitor.
START_ON_640x480 = (130, 148)
START_ON_LEFT_MONITOR = (98, 244)


def ahead(seconds):
    """Local date-time fields `seconds` from now, whole seconds."""
    return e2e.local_fields(int(time.time()) + seconds)


def epoch_to_monotonic(when):
    """An epoch time on time.monotonic()'s scale, where the screen probe's frames are."""
    return when - time.time() + time.monotonic()


class StripTest(e2e.TamzoTestCase):
    def assert_on_time(self, frame, fields, s):
        """The count a frame shows is the time left to the target `fields` (a local
        wall-clock reading), rounded, at the moment of a tick: one that came after the
        launch and before the server had the frame. A daylight-saving change on the way
        counts as the hour it is."""
        instant = epoch_to_monotonic(time.mktime(tuple(fields) + (0, 0, -1)))
        low = round(instant - frame.when) - 1
        high = round(instant - s.launched_monotonic) + 1
        self.assertTrue(low <= frame.count <= high, "%s not in [%d, %d]" % (frame, low, high))

    def test_start_position_and_size(self):
        for screen, position in e2e.START_PLACES.items():
            with self.subTest(screen=screen):
                s = self.start(screen=screen)
                w = s.strip()
                frame = s.frame_geometry(w)
                self.assertEqual(frame.origin, position)
                self.assertEqual(frame.size, e2e.STRIP_SIZE)
                # Borderless: the client is the whole window.
                self.assertEqual(s.geometry(w).origin, position)
                self.assertEqual(s.geometry(w).size, e2e.STRIP_SIZE)
                s.stop()

    def test_shows_zero_in_the_first_second(self):
        # The target lies a day ahead, yet nothing is counted before the first tick: the
        # first frame the X server gets shows 0 alone.
        target = ahead(86400)
        s = self.start(settings=e2e.settings_text(target), watch=True)
        first = s.screen_probe.first_drawn()
        self.assertEqual(
            first.cells,
            [e2e.UNLIT] * 11 + [0],
            "first frame %.3f s after launch" % (first.when - s.launched_monotonic),
        )

        # Then the ticks count toward the target.
        tick = s.screen_probe.wait_frame(lambda f: f.count is not None and f.count > 0, what="a tick")
        self.assert_on_time(tick, target, s)

    def test_count_follows_the_target(self):
        target = ahead(7654)
        s = self.start(settings=e2e.settings_text(target), watch=True)
        # Three ticks in a row, each on time and each a lower count than the last.
        shown = []
        for _ in range(3):
            frame = s.screen_probe.next_count(lambda c: c < shown[-1].count if shown else c > 0)
            self.assert_on_time(frame, target, s)
            shown.append(frame)

    def test_no_settings_file_counts_zero(self):
        s = self.start(watch=True)
        w = s.strip()
        s.let_tick(w)
        s.let_tick(w)
        counts = {f.count for f in s.screen_probe.frames if None not in f.cells}
        self.assertEqual(counts, {0}, s.screen_probe.frames)

    def test_click_on_digits_opens_settings(self):
        s = self.start()
        w = s.strip()
        s.click_in(w, e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        frame = s.frame_geometry(d)
        self.assertEqual(frame.origin, (256, 192))
        self.assertEqual(s.geometry(d).size, e2e.SETTINGS_SIZE)
        # A caption bar above the client, and the window asks for no close box.
        extents = s.frame_extents(d)
        self.assertIsNotNone(extents)
        self.assertGreater(extents[2], 0)
        hints = s.prop(d, "_MOTIF_WM_HINTS")
        values = [int(v, 16) for v in hints.split("=")[1].split(",")]
        flags, functions = values[0], values[1]
        self.assertTrue(flags & 1, "no functions hint: " + hints)
        self.assertFalse(functions & 0x20, "close allowed: " + hints)  # MWM_FUNC_CLOSE
        self.assertFalse(functions & 1, "all functions allowed: " + hints)  # MWM_FUNC_ALL

    def test_typed_year_counts_at_next_tick(self):
        s = self.start(settings=e2e.settings_text(**CLEAR), watch=True)
        w = s.strip()
        start = datetime.date.fromtimestamp(s.launched_at)
        if (start.month, start.day) == (2, 29):
            self.skipTest("29 February has no date a year ahead")
        year_ahead = (start.replace(year=start.year + 1) - start).days * 86400

        s.click_in(w, e2e.DIGITS_POINT)
        s.wait_window(e2e.SETTINGS_TITLE)
        # Focus starts in the day field; two tabs reach the year.
        s.key("Tab", "Tab", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        typed = len(s.screen_probe.frames)
        s.type_text(str(start.year + 1))

        # The fields hold the moment of start, so the target is that moment a year on.
        # The count was 0 and the years typed on the way lie in the past: the first
        # tick that changes the strip is the one that reads the year typed.
        frame = s.screen_probe.wait_frame(lambda f: f.count is not None, since=typed, what="a tick")
        elapsed = frame.when - s.launched_monotonic
        self.assertTrue(
            year_ahead - elapsed - 2 <= frame.count <= year_ahead,
            "count %d, a year is %d, %.1f s since launch" % (frame.count, year_ahead, elapsed),
        )

        # Back to the year of start: the target is the start moment again, count 0 from
        # the first tick after the keys were handled.
        s.key("BackSpace", "BackSpace", "BackSpace", "BackSpace")
        s.type_text(str(start.year))
        s.handled(w)
        s.let_tick(w)
        self.assertEqual(s.read_count(w), 0)

    def test_31_april_counts_zero(self):
        year = time.localtime().tm_year + 1
        target = (year, 4, 30, 12, 0, 0)
        s = self.start(settings=e2e.settings_text(target, **CLEAR))
        w = s.strip()
        s.wait_count(lambda c: c > 0, timeout=5, wid=w)

        s.click_in(w, e2e.DIGITS_POINT)
        s.wait_window(e2e.SETTINGS_TITLE)
        s.key("End", "BackSpace", "BackSpace")  # focus starts in the day field
        s.type_text("31")
        s.wait_count(lambda c: c == 0, timeout=30, wid=w)

        # 31 lies within the day field's range: OK keeps it, and the count stays 0.
        d = s.wait_window(e2e.SETTINGS_TITLE)
        s.click_in(d, e2e.OK_BUTTON)
        s.wait_window_gone(e2e.SETTINGS_TITLE)
        s.let_tick(w)
        self.assertEqual(s.read_count(w), 0)

        # 30 April of that year is a real date again.
        s.click_in(w, e2e.DIGITS_POINT)
        s.wait_window(e2e.SETTINGS_TITLE)
        s.click_in(s.wait_window(e2e.SETTINGS_TITLE), e2e.spin_point("Day"))
        s.key("End", "BackSpace", "BackSpace")
        s.type_text("30")
        # Typed one key at a time: day 3 may count for a tick before day 30 does.
        # The count is read before the clock: what a tick wrote is never less than the
        # time left then.
        instant = time.mktime(tuple(target) + (0, 0, -1))
        s.wait_count(
            lambda c: round(instant - time.time()) - 1 <= c <= round(instant - s.launched_at) + 1,
            timeout=30,
            wid=w,
        )

    def test_always_on_top_follows_ok(self):
        s = self.start()
        w = s.strip()
        self.assertNotIn("_NET_WM_STATE_ABOVE", s.net_wm_state(w))

        for tick in (True, False):
            with self.subTest(on_top=tick):
                s.click_in(w, e2e.DIGITS_POINT)
                d = s.wait_window(e2e.SETTINGS_TITLE)
                s.click_in(d, e2e.ON_TOP_BOX)
                # Ticking alone changes nothing; OK applies it.
                s.handled(d)
                self.assertEqual("_NET_WM_STATE_ABOVE" in s.net_wm_state(w), not tick)
                s.click_in(d, e2e.OK_BUTTON)
                s.wait_window_gone(e2e.SETTINGS_TITLE)
                # The switch may re-create the strip's window: look it up again.
                def settled():
                    strip = s.strip()
                    above = "_NET_WM_STATE_ABOVE" in s.net_wm_state(strip)
                    return above == tick and s.frame_geometry(strip).origin == e2e.START_PLACE

                e2e.poll(settled, timeout=30, what="the above state %s at its start" % tick)
                w = s.strip()

    def test_drag_moves_by_the_surface_only(self):
        s = self.start(settings=e2e.settings_text(ahead(5000)), watch=True)
        where = s.frame_geometry(s.strip()).origin
        # Window points: what a press-drag there does to the strip.
        cases = (
            ("title picture", e2e.TITLE_POINT, True),
            ("bevel edge", (1, 20), True),
            ("black surface", (60, 14), True),
            ("digits", e2e.DIGITS_POINT, False),
            ("digit panel's margin", (3, 32), False),
            ("glyph panel's gap", (105, 7), False),
        )
        for name, point, moves in cases:
            with self.subTest(press=name):
                w = s.strip()
                g = s.geometry(w)
                if moves:
                    where = (where[0] + 40, where[1] + 30)
                arrived = lambda: s.frame_geometry(s.strip()).origin == where
                s.drag((g.x + point[0], g.y + point[1]), (40, 30), arrived if moves else None, w)
                if not moves:
                    # The release handled, and a tick after it drawn.
                    s.handled(w)
                    s.screen_probe.next_count()
                self.assertEqual(s.frame_geometry(s.strip()).origin, where)
                # A drag is no click: neither opens the settings.
                self.assertEqual(s.find_windows(e2e.SETTINGS_TITLE, visible=False), [])

    def test_minimise_glyph_iconifies(self):
        s = self.start()
        w = s.strip()
        s.click_in(w, e2e.MINIMISE_POINT)

        def iconic():
            return s.wm_state(w) == "Iconic" or "_NET_WM_STATE_HIDDEN" in s.net_wm_state(w)

        e2e.poll(iconic, timeout=5, what="the strip to be iconified")
        self.assertIsNone(s.app.poll())

    def test_close_glyph_ends_the_program(self):
        s = self.start()
        w = s.strip()
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        # The exit leaves the settings file beside the binary, with the position.
        with open(s.settings_path) as f:
            keys = e2e.parse_ini(f.read()).get("Tamzo", {})
        self.assertEqual((keys.get("Left"), keys.get("Top")), ("226", "244"))
        self.assertEqual(set(keys), set(e2e.SETTINGS_KEYS))

    def test_screens_changing_under_the_strip(self):
        """While the program runs, the screen shrinks or the strip's monitor is unplugged:
        a strip left wholly off every screen comes back to its start place on the primary
        screen, one left partly on a screen stays, and the exit writes where it is. With
        no window manager: openbox itself pulls a window back until a tenth of it shows,
        which would hide what the program does."""
        cases = (
            ("the screen shrinks", SMALLER_MODE, (800, 500), SHRINK, START_ON_640x480),
            ("the screen shrinks, a corner left on it", SMALLER_MODE, (630, 470), SHRINK,
             (630, 470)),
            ("its monitor unplugged", TWO_MONITORS, (800, 500), UNPLUG_RIGHT,
             START_ON_LEFT_MONITOR),
            ("its monitor unplugged, an edge left on the other", TWO_MONITORS, (500, 300),
             UNPLUG_RIGHT, (500, 300)),
        )
        for name, before, stored, change, place in cases:
            with self.subTest(name):
                s = self.start(
                    settings=e2e.settings_text(left=stored[0], top=stored[1]),
                    launch=False,
                    wm=False,
                )
                for command in before:
                    s.x(command)
                s.launch()
                w = s.strip()
                self.assertEqual(s.frame_geometry(w).origin, stored)
                for command in change:
                    s.x(command)
                # The change reached the program before the first ping, and what it does
                # about it, it does from the event loop's next turn: by the second answer.
                s.handled(w)
                s.handled(w)
                self.assertEqual(s.frame_geometry(w).origin, place)
                # The close glyph may lie off the screen: SIGTERM ends the run as it does.
                s.app.send_signal(signal.SIGTERM)
                self.assertEqual(s.wait_exit(timeout=10), 0)
                keys = e2e.read_settings(s.settings_path)
                self.assertEqual((keys.get("Left"), keys.get("Top")), tuple(map(str, place)))
                s.stop()

    def test_high_dpi_keeps_pixel_sizes(self):
        s = self.start(dpi=192)
        w = s.strip()
        self.assertEqual(s.frame_geometry(w).size, e2e.STRIP_SIZE)
        self.assertEqual(s.geometry(w).origin, e2e.START_PLACE)
        self.assertEqual(s.read_count(w), 0)
        s.click_in(w, e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        self.assertEqual(s.geometry(d).size, e2e.SETTINGS_SIZE)


if __name__ == "__main__":
    unittest.main()
