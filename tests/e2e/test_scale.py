#!/usr/bin/env python3
"""The user's scale factor (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) on a real X
server: every window twice its size, the strip the 1x strip with each pixel drawn as
2 x 2, the fonts those of the 96-dpi windows whatever Xft.dpi says, and the place
kept in logical pixels."""

import time
import unittest

import harness as e2e
from tamzo_toolbox.screen import shrink

# The LED cells (client rectangle); their content is read as glyphs, not compared.
CELLS_RECT = (5, 16, 109, 14)
ABOUT_TITLE = "Tamzo - About"
ABOUT_SIZE = (205, 220)
# The settings dialog's About button (client rectangle), whose caption is measured.
ABOUT_CAPTION = (15, 160, 98, 27)


def far_target():
    """A target some 39 years ahead: ten lit digits, for most glyphs."""
    return e2e.local_fields(int(time.time()) + 1234567890)


def scaled(point, n):
    return (point[0] * n, point[1] * n)


def inside(x, y, rect):
    rx, ry, rw, rh = rect
    return rx <= x < rx + rw and ry <= y < ry + rh


class ScaleTest(e2e.TamzoTestCase):
    def launch(self, dpi, env, settings=None):
        s = self.start(settings=settings, dpi=dpi, launch=False)
        s.launch(env=env)
        return s

    def steady_shot(self, s, wid, what, accept=lambda shot: True):
        """The window's client area once two screenshots in a row agree and accept()
        takes it."""
        seen = []

        def steady():
            seen.append(s.screenshot(s.geometry(wid)))
            return (
                len(seen) > 1 and seen[-1].ppm() == seen[-2].ppm() and accept(seen[-1])
                and seen[-1]
            )

        return e2e.poll(steady, timeout=30, interval=0.1, what=what)

    def test_strip_at_factor_2_is_the_1x_strip_pixel_doubled(self):
        settings = e2e.settings_text(far_target())
        s = self.launch(96, {}, settings)
        w = s.strip()
        one = self.steady_shot(
            s, w, "a count at 1x", lambda shot: (e2e.count_shown(shot, (0, 0)) or 0) > 0
        )
        self.assertEqual((one.width, one.height), e2e.STRIP_SIZE)
        first = e2e.count_shown(one, (0, 0))
        self.assertIsNotNone(first)
        s.stop()

        for name, env in (
            ("QT_SCALE_FACTOR", {"QT_SCALE_FACTOR": "2"}),
            ("QT_SCREEN_SCALE_FACTORS", {"QT_SCREEN_SCALE_FACTORS": "2"}),
        ):
            with self.subTest(name):
                s = self.launch(96, env, settings)
                w = s.strip()
                self.assertEqual(s.geometry(w).size, scaled(e2e.STRIP_SIZE, 2))

                def doubled():
                    two = s.screenshot(s.geometry(w))
                    small, mixed = shrink(two, 2)
                    count = e2e.count_shown(small, (0, 0))
                    return count is not None and count > 0 and (two, small, mixed, count)

                two, small, mixed, count = e2e.poll(doubled, timeout=30, what="a count at 2x")
                self.assertEqual(mixed, [], "2 x 2 blocks of more than one colour")
                self.assertTrue(first - 120 <= count <= first, (first, count))
                differ = [
                    ((x, y), small.pixel(x, y), one.pixel(x, y))
                    for y in range(one.height)
                    for x in range(one.width)
                    if not inside(x, y, CELLS_RECT) and small.pixel(x, y) != one.pixel(x, y)
                ]
                self.assertEqual(differ[:8], [], "%d pixels differ from the 1x strip" % len(differ))

                # The dialogs, twice their size, opened where the 2x strip shows them.
                s.click_in(w, scaled(e2e.DIGITS_POINT, 2))
                d = s.wait_window(e2e.SETTINGS_TITLE)
                self.assertEqual(s.geometry(d).size, scaled(e2e.SETTINGS_SIZE, 2))
                s.click_in(d, scaled(e2e.ABOUT_BUTTON, 2))
                about = s.wait_window(ABOUT_TITLE)
                self.assertEqual(s.geometry(about).size, scaled(ABOUT_SIZE, 2))
                s.stop()

    def settings_dialog(self, dpi, variable, settings):
        """A session at `dpi` with `variable` set to 2 (none: no factor), its settings
        dialog open: (session, dialog)."""
        n = 2 if variable else 1
        s = self.launch(dpi, {variable: "2"} if variable else {}, settings)
        s.click_in(s.strip(), scaled(e2e.DIGITS_POINT, n))
        d = s.wait_window(e2e.SETTINGS_TITLE)
        self.assertEqual(s.geometry(d).size, scaled(e2e.SETTINGS_SIZE, n))
        return s, d

    def test_fonts_are_the_96_dpi_fonts_at_every_resolution_and_factor(self):
        settings = e2e.settings_text((2031, 5, 17, 14, 20, 54))
        s, d = self.settings_dialog(96, None, settings)
        one = self.steady_shot(s, d, "the settings dialog at 1x")
        s.stop()
        s, d = self.settings_dialog(96, "QT_SCALE_FACTOR", settings)
        two = self.steady_shot(s, d, "the settings dialog at 2x")
        s.stop()

        # The text is drawn twice as large as at 1x.
        def caption(shot, n):
            x, y, w, h = (v * n for v in ABOUT_CAPTION)
            box = e2e.ink_box(shot, x + 3 * n, y + 3 * n, w - 6 * n, h - 6 * n)
            self.assertIsNotNone(box)
            return box[2] - box[0] + 1, box[3] - box[1] + 1

        (w1, h1), (w2, h2) = caption(one, 1), caption(two, 2)
        self.assertTrue(1.7 <= w2 / w1 <= 2.3 and 1.7 <= h2 / h1 <= 2.3, ((w1, h1), (w2, h2)))

        # The same dialog, pixel for pixel, whatever the resolution and the variable.
        for dpi, variable in ((192, "QT_SCALE_FACTOR"), (96, "QT_SCREEN_SCALE_FACTORS"),
                              (192, "QT_SCREEN_SCALE_FACTORS")):
            with self.subTest(dpi=dpi, variable=variable):
                s, d = self.settings_dialog(dpi, variable, settings)
                last = []

                def same():
                    # The day field's caret blinks: the phase comes round.
                    last[:] = [s.screenshot(s.geometry(d))]
                    return last[0].ppm() == two.ppm()

                try:
                    e2e.poll(same, timeout=20, interval=0.1, what="the dialog as at 96 dpi")
                except TimeoutError:
                    wrong = sum(
                        1 for y in range(two.height) for x in range(two.width)
                        if last[0].pixel(x, y) != two.pixel(x, y)
                    )
                    self.fail("%d pixels differ from the dialog at 96 dpi" % wrong)
                s.stop()

    def test_stored_place_is_in_logical_pixels(self):
        # 100, 120 logical is 200, 240 on the X server at factor 2; a drag of 40, 30
        # device pixels moves it by 20, 15 logical ones.
        s = self.launch(96, {"QT_SCALE_FACTOR": "2"},
                        e2e.settings_text(far_target(), left=100, top=120))
        w = s.strip()
        e2e.poll(lambda: s.frame_geometry(w).origin == (200, 240), timeout=30,
                 what=lambda: "the strip at 200, 240, not %s" % (s.frame_geometry(w).origin,))
        s.drag((200 + 40, 240 + 14), (40, 30),
               lambda: s.frame_geometry(s.strip()).origin == (240, 270), over=w)
        s.click_in(w, scaled(e2e.CLOSE_POINT, 2))
        self.assertEqual(s.wait_exit(), 0)
        with open(s.settings_path) as f:
            keys = e2e.parse_ini(f.read()).get("Tamzo", {})
        self.assertEqual((keys.get("Left"), keys.get("Top")), ("120", "135"))


if __name__ == "__main__":
    unittest.main()
