#!/usr/bin/env python3
"""The strip's raised frame and its black surface, read back pixel for pixel."""

import unittest

import harness as e2e

BLACK = (0, 0, 0)
SILVER = (192, 192, 192)
GREY = (128, 128, 128)
TAN = (206, 156, 99)
BROWN = (156, 99, 49)
PINK = (255, 206, 206)
WHITE = (255, 255, 255)

# Drawn by other controls and checked elsewhere: the title picture and the LED cells.
NOT_HERE = ((4, 3, 90, 10), (5, 16, 109, 14))

MINIMISE = ["KKKKKKKK"] * 5 + ["TTTTTTTT", "PPPPPPPP", "BBBBBBBB"]
CLOSE = [
    "KTBKKBTK",
    "TPTBBTPT",
    "BTWTTWTB",
    "KBTWWTBK",
    "KBTWWTBK",
    "BTWTTWTB",
    "TPTBBTPT",
    "KTBKKBTK",
]
LETTERS = {"K": BLACK, "T": TAN, "B": BROWN, "P": PINK, "W": WHITE}


def expected_strip():
    """The 120 x 36 window as it must look: a dict (x, y) -> colour, or None where
    another control draws. Built from the frame rule: a raised bevel at (1, 1), 118 x 34,
    silver on its top row and left column, grey on its right column and bottom row,
    the grey taking the corners but the top-left one; everything else black."""
    width, height = e2e.STRIP_SIZE
    picture = {(x, y): BLACK for x in range(width) for y in range(height)}
    left, top, w, h = 1, 1, 118, 34
    for x in range(left, left + w - 1):
        picture[(x, top)] = SILVER
    for y in range(top, top + h - 1):
        picture[(left, y)] = SILVER
    for y in range(top, top + h):
        picture[(left + w - 1, y)] = GREY
    for x in range(left, left + w):
        picture[(x, top + h - 1)] = GREY
    for glyph, (gx, gy) in ((MINIMISE, (96, 4)), (CLOSE, (107, 4))):
        for y, row in enumerate(glyph):
            for x, letter in enumerate(row):
                picture[(gx + x, gy + y)] = LETTERS[letter]
    for rx, ry, rw, rh in NOT_HERE:
        for y in range(ry, ry + rh):
            for x in range(rx, rx + rw):
                picture[(x, y)] = None
    return picture


EXPECTED = expected_strip()


def mismatches(shot, origin):
    ox, oy = origin
    wrong = []
    for (x, y), colour in sorted(EXPECTED.items(), key=lambda item: (item[0][1], item[0][0])):
        if colour is not None:
            seen = shot.pixel(ox + x, oy + y)
            if seen != colour:
                wrong.append(((x, y), seen, colour))
    return wrong


class FrameTest(e2e.TamzoTestCase):
    def assert_strip_drawn(self, s, wid=None):
        def clean():
            w = wid or s.strip()
            return not mismatches(s.screenshot(), s.geometry(w).origin)

        try:
            e2e.poll(clean, timeout=30, interval=0.2, what="the strip's frame")
        except TimeoutError:
            w = wid or s.strip()
            wrong = mismatches(s.screenshot(), s.geometry(w).origin)
            self.fail(
                "%d pixels differ, first ((x, y), seen, expected): %s" % (len(wrong), wrong[:8])
            )

    def test_frame_at_start(self):
        s = self.start()
        self.assert_strip_drawn(s)

    def test_frame_at_high_dpi(self):
        # Doubled font heights draw nothing on the strip.
        s = self.start(dpi=192)
        self.assert_strip_drawn(s)

    def test_frame_repainted_after_the_settings_dialog_covered_it(self):
        s = self.start()
        w = s.strip()
        s.click_in(w, e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        dialog, strip = s.frame_geometry(d), s.frame_geometry(w)
        self.assertLess(dialog.x, strip.x + strip.width)  # the dialog lies over the strip
        self.assertLess(dialog.y, strip.y + strip.height)
        self.assertGreater(dialog.y + dialog.height, strip.y)
        s.click_in(d, e2e.OK_BUTTON)
        s.wait_window_gone(e2e.SETTINGS_TITLE)
        self.assert_strip_drawn(s, w)

    def test_frame_after_stay_on_top_recreates_the_window(self):
        s = self.start()
        s.click_in(s.strip(), e2e.DIGITS_POINT)
        d = s.wait_window(e2e.SETTINGS_TITLE)
        s.click_in(d, e2e.ON_TOP_BOX)
        s.handled(d)
        s.click_in(d, e2e.OK_BUTTON)
        s.wait_window_gone(e2e.SETTINGS_TITLE)
        e2e.poll(
            lambda: "_NET_WM_STATE_ABOVE" in s.net_wm_state(s.strip()),
            timeout=5,
            what="the strip on top",
        )
        self.assert_strip_drawn(s)

    def test_frame_after_a_drag(self):
        s = self.start()
        g = s.geometry(s.strip())
        # On the black between title and digits.
        s.drag(
            (g.x + 60, g.y + 13),
            (-100, 120),
            lambda: s.frame_geometry(s.strip()).origin == (g.x - 100, g.y + 120),
            over=s.strip(),
        )
        self.assert_strip_drawn(s)


if __name__ == "__main__":
    unittest.main()
