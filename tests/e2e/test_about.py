#!/usr/bin/env python3
"""The About dialog, opened from the settings dialog, and the font scaling seen on screen."""

import re
import time
import unittest

import harness as e2e

ABOUT_TITLE = "Tamzo - About"
ABOUT_SIZE = (205, 220)
ABOUT_OK = (125 + 33, 185 + 13)

# Settings dialog buttons (client rectangles) whose captions have room to grow.
CAPTIONS = {"About": (15, 160, 98, 27), "OK": (130, 160, 66, 27)}

# Keeps the strip clear of both dialogs, so that its count can be read.
CLEAR = dict(left=700, top=620)


def stacking(s):
    """Client windows from the bottom of the stack to the top."""
    out = s.x(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    return [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]


class AboutTest(e2e.TamzoTestCase):
    def open_settings(self, s):
        s.click_in(s.strip(), e2e.DIGITS_POINT)
        return s.wait_window(e2e.SETTINGS_TITLE)

    def open_about(self, s, settings):
        self.assertEqual(s.find_windows(ABOUT_TITLE), [])
        s.click_in(settings, e2e.ABOUT_BUTTON)
        about = s.wait_window(ABOUT_TITLE)
        # Its position settles once the window manager has framed it.
        last = []

        def steady():
            now = (s.frame_geometry(about), s.geometry(about))
            now = tuple((g.x, g.y, g.width, g.height) for g in now)
            same = last and last[-1] == now
            last.append(now)
            return same

        e2e.poll(steady, timeout=30, interval=0.15, what="the About dialog to settle")
        return about

    def close_about(self, s, about):
        s.click_in(about, ABOUT_OK)
        s.wait_window_gone(ABOUT_TITLE)

    def test_first_showing_is_centred_over_the_settings_dialog(self):
        # The frame counts: at 192 dpi the window manager's caption bar is taller.
        # The frame's place: its size is the client's 205 x 220 with openbox's border
        # and caption bar (207 x 241, or 207 x 253 at 192 dpi), centred on the screen.
        cases = (
            ((1024, 768), None, (408, 263)),
            ((800, 600), None, (296, 179)),
            ((1024, 768), 192, (408, 257)),
        )
        for screen, dpi, centred in cases:
            with self.subTest(screen=screen, dpi=dpi):
                s = self.start(screen=screen, dpi=dpi)
                settings = self.open_settings(s)
                about = self.open_about(s, settings)

                self.assertEqual(s.geometry(about).size, ABOUT_SIZE)
                frame = s.frame_geometry(about)
                self.assertGreater(frame.height, ABOUT_SIZE[1])  # a caption bar to drag
                self.assertEqual(frame.origin, centred, frame)

                order = stacking(s)
                self.assertGreater(order.index(about), order.index(settings))
                s.stop()

    def test_ok_returns_to_the_still_open_settings_dialog(self):
        target = e2e.local_fields(int(time.time()) + 5000)
        s = self.start(settings=e2e.settings_text(target, **CLEAR))
        w = s.strip()
        s.wait_count(lambda c: c > 0, timeout=30, wid=w)
        settings = self.open_settings(s)
        about = self.open_about(s, settings)

        # While About is up the settings dialog takes no clicks, and the strip counts on.
        s.click_in(settings, e2e.ON_TOP_BOX)
        first = s.read_count(w)
        s.wait_count(lambda c: c < first, timeout=30, wid=w)

        self.close_about(s, about)
        self.assertEqual(s.find_windows(e2e.SETTINGS_TITLE), [settings])
        self.assertIsNone(s.app.poll())

        # Back in the settings dialog: a typed day counts, and its OK closes it.
        s.click_in(settings, e2e.spin_point("Day"))
        s.key("End", "BackSpace", "BackSpace")
        s.type_text("31")
        s.key("Tab", "Tab")  # the focus leaves the day field
        s.click_in(settings, e2e.OK_BUTTON)
        s.wait_window_gone(e2e.SETTINGS_TITLE)
        # The click on "Always on top" made while About was up did not tick it: once
        # the program has handled what came after OK, the strip is not above.
        s.handled(s.strip())
        self.assertNotIn("_NET_WM_STATE_ABOVE", s.net_wm_state(s.strip()))

        s.click_in(s.strip(), e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        with open(s.settings_path) as f:
            keys = e2e.parse_ini(f.read())["Tamzo"]
        self.assertEqual((keys["Day"], keys["OnTop"]), ("31", "0"))

    def test_moved_dialog_reopens_where_it_was_left(self):
        s = self.start()
        settings = self.open_settings(s)
        about = self.open_about(s, settings)
        frame = s.frame_geometry(about)
        extents = s.frame_extents(about)
        self.assertIsNotNone(extents)
        grip = (frame.x + frame.width // 2, frame.y + max(1, extents[2] // 2))
        delta = (-180, 150)
        moved = (frame.x + delta[0], frame.y + delta[1])
        s.drag(grip, delta, lambda: s.frame_geometry(about).origin == moved)
        self.close_about(s, about)

        for showing in ("second", "third"):
            with self.subTest(showing=showing):
                about = self.open_about(s, settings)
                self.assertEqual(s.frame_geometry(about).origin, moved)
                self.assertEqual(s.geometry(about).size, ABOUT_SIZE)
                self.close_about(s, about)

    def test_high_dpi_doubles_the_text_but_keeps_the_sizes(self):
        ink = {}
        for dpi in (96, 192):
            s = self.start(dpi=dpi)
            w = s.strip()
            self.assertEqual(s.geometry(w).size, e2e.STRIP_SIZE)
            settings = self.open_settings(s)
            self.assertEqual(s.geometry(settings).size, e2e.SETTINGS_SIZE)
            g = s.geometry(settings)

            def captions():
                shot = s.screenshot()
                return {
                    name: e2e.ink_box(shot, g.x + x + 3, g.y + y + 3, width - 6, height - 6)
                    for name, (x, y, width, height) in CAPTIONS.items()
                }

            # Drawn once both captions show, the same in two screenshots in a row.
            seen = []

            def drawn():
                seen.append(captions())
                return None not in seen[-1].values() and seen[-2:-1] == seen[-1:]

            e2e.poll(drawn, timeout=30, interval=0.1, what="the captions at %d dpi" % dpi)
            for name, box in seen[-1].items():
                ink[(name, dpi)] = (box[2] - box[0] + 1, box[3] - box[1] + 1)
            about = self.open_about(s, settings)
            self.assertEqual(s.geometry(about).size, ABOUT_SIZE)
            s.stop()

        for name in CAPTIONS:
            with self.subTest(caption=name):
                (w96, h96), (w192, h192) = ink[(name, 96)], ink[(name, 192)]
                self.assertGreaterEqual(h96, 6, ink)
                self.assertTrue(1.7 <= h192 / h96 <= 2.3, ink)
                self.assertTrue(1.7 <= w192 / w96 <= 2.3, ink)


if __name__ == "__main__":
    unittest.main()
