#!/usr/bin/env python3
"""The counting strip as a user sees it: the real binary on Xvfb with openbox."""

import datetime
import time
import unittest

import harness as e2e


# The settings dialog opens over the strip's start position; tests that read the
# count while it is open keep the strip clear of it.
CLEAR = dict(left=600, top=500)


def ahead(seconds):
    """Local date-time fields `seconds` from now, whole seconds."""
    return e2e.local_fields(int(time.time()) + seconds)


def shown_bounds(fields, before, after, late=1.5):
    """The range of counts a tick may have written for the target `fields` (a local
    wall-clock reading) when the screen was read between the epoch times `before`
    and `after`: the last tick came at most one interval (plus some lateness)
    before. The count is the time that really passes, so a daylight-saving change
    on the way counts as the hour it is."""
    instant = time.mktime(tuple(fields) + (0, 0, -1))
    return round(instant - after) - 1, round(instant - before + late) + 1


def within(count, fields, before, after):
    low, high = shown_bounds(fields, before, after)
    return low <= count <= high


class StripTest(e2e.TamzoTestCase):
    def read_count_timed(self, s, wid):
        before = time.time()
        count = s.read_count(wid)
        after = time.time()
        return count, before, after

    def test_start_position_and_size(self):
        for screen, position in (((1024, 768), (226, 244)), ((800, 600), (170, 188))):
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
        # The target lies a day ahead, yet nothing is counted before the first tick.
        target = ahead(86400)
        s = self.start(settings=e2e.settings_text(target))
        w = s.strip()
        origin = s.geometry(w).origin
        while True:
            taken = time.time()
            cells = e2e.read_cells(s.screenshot(), origin)
            if None not in cells:
                break
            if taken - s.launched_at > 0.9:
                self.skipTest("the strip was not painted within 0.9 s of launch")
        if taken - s.launched_at > 0.9:
            self.skipTest("the screen was read %.2f s after launch" % (taken - s.launched_at))
        self.assertEqual(cells, [e2e.UNLIT] * 11 + [0])

        # Then the ticks count toward the target.
        count = s.wait_count(lambda c: c > 0, timeout=5)
        self.assertGreater(count, 80000)

    def test_count_follows_the_target(self):
        target = ahead(7654)
        s = self.start(settings=e2e.settings_text(target))
        w = s.strip()
        s.wait_count(lambda c: c > 0, timeout=5, wid=w)

        first, before, after = self.read_count_timed(s, w)
        self.assertTrue(within(first, target, before, after), first)

        time.sleep(2.5)  # the count must move on with the clock
        second, before, after = self.read_count_timed(s, w)
        self.assertTrue(within(second, target, before, after), second)
        self.assertTrue(1 <= first - second <= 4, "%s then %s" % (first, second))

    def test_no_settings_file_counts_zero(self):
        s = self.start()
        w = s.strip()
        time.sleep(1.5)  # past the first ticks
        self.assertEqual(s.read_count(w), 0)

    def test_click_on_digits_opens_settings(self):
        s = self.start()
        w = s.strip()
        s.click_in(w, e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        frame = s.frame_geometry(d)
        self.assertEqual(frame.origin, (1024 // 4, 768 // 4))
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
        s = self.start(settings=e2e.settings_text(**CLEAR))
        w = s.strip()
        start = datetime.date.fromtimestamp(s.launched_at)
        if (start.month, start.day) == (2, 29):
            self.skipTest("29 February has no date a year ahead")
        year_ahead = (start.replace(year=start.year + 1) - start).days * 86400

        s.click_in(w, e2e.DIGITS_POINT)
        s.wait_window(e2e.SETTINGS_TITLE)
        # Focus starts in the day field; two tabs reach the year.
        s.key("Tab", "Tab", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        s.type_text(str(start.year + 1))
        typed = time.time()

        # The fields hold the moment of start, so the target is that moment a year on.
        count = s.wait_count(lambda c: c > 31_000_000, timeout=3)
        elapsed = time.time() - s.launched_at
        self.assertTrue(
            year_ahead - elapsed - 2 <= count <= year_ahead,
            "count %d, a year is %d, %.1f s since launch" % (count, year_ahead, elapsed),
        )
        self.assertLess(time.time() - typed, 3)

        # Back to the year of start: the target is the start moment again, count 0.
        s.key("BackSpace", "BackSpace", "BackSpace", "BackSpace")
        s.type_text(str(start.year))
        s.wait_count(lambda c: c == 0, timeout=3)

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
        s.wait_count(lambda c: c == 0, timeout=4, wid=w)

        # 31 lies within the day field's range: OK keeps it, and the count stays 0.
        d = s.wait_window(e2e.SETTINGS_TITLE)
        s.click_in(d, e2e.OK_BUTTON)
        s.wait_window_gone(e2e.SETTINGS_TITLE)
        time.sleep(1.2)
        self.assertEqual(s.read_count(w), 0)

        # 30 April of that year is a real date again.
        s.click_in(w, e2e.DIGITS_POINT)
        s.wait_window(e2e.SETTINGS_TITLE)
        s.click_in(s.wait_window(e2e.SETTINGS_TITLE), e2e.spin_point("Day"))
        s.key("End", "BackSpace", "BackSpace")
        s.type_text("30")
        # Typed one key at a time: day 3 may count for a tick before day 30 does.
        count = s.wait_count(
            lambda c: within(c, target, time.time() - 1, time.time()), timeout=4, wid=w)
        self.assertTrue(count > 0)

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
                time.sleep(0.3)
                self.assertEqual("_NET_WM_STATE_ABOVE" in s.net_wm_state(w), not tick)
                s.click_in(d, e2e.OK_BUTTON)
                s.wait_window_gone(e2e.SETTINGS_TITLE)
                # The switch may re-create the strip's window: look it up again.
                def settled():
                    strip = s.strip()
                    above = "_NET_WM_STATE_ABOVE" in s.net_wm_state(strip)
                    return above == tick and s.frame_geometry(strip).origin == (226, 244)

                e2e.poll(settled, timeout=5, what="the above state %s at (226, 244)" % tick)
                w = s.strip()

    def test_drag_moves_by_the_surface_only(self):
        s = self.start()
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
                g = s.geometry(s.strip())
                s.drag((g.x + point[0], g.y + point[1]), (40, 30))
                if moves:
                    where = (where[0] + 40, where[1] + 30)
                    e2e.poll(
                        lambda: s.frame_geometry(s.strip()).origin == where,
                        timeout=5,
                        what=lambda: "the strip at %s to move to %s"
                        % (s.frame_geometry(s.strip()), where),
                    )
                else:
                    time.sleep(0.5)
                    self.assertEqual(s.frame_geometry(s.strip()).origin, where)
                # A drag is no click: neither opens the settings.
                self.assertEqual(s.find_windows(e2e.SETTINGS_TITLE), [])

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
        self.assertEqual(
            set(keys), {"Left", "Top", "Year", "Month", "Day", "Hour", "Min", "Sec", "OnTop"}
        )

    def test_high_dpi_keeps_pixel_sizes(self):
        s = self.start(dpi=192)
        w = s.strip()
        self.assertEqual(s.frame_geometry(w).size, e2e.STRIP_SIZE)
        self.assertEqual(s.geometry(w).origin, (226, 244))
        self.assertEqual(s.read_count(w), 0)
        s.click_in(w, e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        self.assertEqual(s.geometry(d).size, e2e.SETTINGS_SIZE)


if __name__ == "__main__":
    unittest.main()
