#!/usr/bin/env python3
"""The strip in sway, headless, with XWayland: what sway does with it on its own, and
with the lines the README gives sway users.

sway floats a window whose minimum and maximum sizes are equal, centres it whatever
place it asks for, and stretches it to its floating minimum (75 x 50 unless set), and
no X11 hint changes that: the strip needs the user's config to stay 120 x 36 where
they want it."""

import unittest

import harness as e2e
from harness import sway
from harness.compositor import STORED_PLACE as STORED, ahead, plausible

RULE_PLACE = (500, 100)

# What the README tells a sway user to add, with the place they choose.
RULE = (
    'for_window [class="^Tamzo$" title="^Tamzo$"] floating enable, resize set 120 36, '
    "move position %d %d, sticky enable\n" % RULE_PLACE
)
README_LINES = "floating_minimum_size 75 x 36\n" + RULE


class SwayTest(sway.SwayTestCase):
    def test_where_and_how_large_sway_shows_the_strip(self):
        cases = (
            # Centred on the output and 50 high, the stored place unused.
            ("sway's defaults", "", (452, 359, 120, 50), False),
            # The rule alone: `resize set` stops at sway's floating minimum.
            ("the rule alone", RULE, RULE_PLACE + (120, 50), True),
            ("the README's lines", README_LINES, RULE_PLACE + e2e.STRIP_SIZE, True),
        )
        for name, config, geometry, sticky in cases:
            with self.subTest(name):
                fields, target = ahead()
                s = self.start(
                    config=config,
                    settings=e2e.settings_text(fields, on_top=True, left=STORED[0], top=STORED[1]),
                )
                s.launch()
                w = s.wait_x_window(e2e.STRIP_TITLE)
                e2e.poll(
                    lambda: s.x_geometry(w) == geometry,
                    timeout=30,
                    what=lambda: "the strip at %s, not %s" % (geometry, s.x_geometry(w)),
                )
                node = s.view(w)
                self.assertEqual(node["type"], "floating_con")
                self.assertEqual(node["sticky"], sticky)
                self.assertEqual(
                    tuple(node["rect"][k] for k in ("x", "y", "width", "height")), geometry
                )
                count = e2e.poll(
                    lambda: s.window_count(w), timeout=30, interval=0.2, what="a count"
                )
                self.assertTrue(plausible(count, target, s.launched_at), count)

                # Another X window, tiled and focused: the strip stays in sway's
                # floating layer, over the tiles.
                s.start_other(["xlogo"])
                other = s.wait_x_window("xlogo")
                e2e.poll(
                    lambda: (s.view(other) or {}).get("focused"), timeout=30, what="xlogo focused"
                )
                self.assertEqual(s.view(other)["type"], "con")
                self.assertEqual(s.view(w)["type"], "floating_con")
                self.assertEqual(s.x_geometry(w), geometry)

                # Nobody moved the strip: sway's centred place is not saved over the
                # stored one. The rule's place is the user's own, and may be.
                s.app.terminate()
                self.assertEqual(s.app.wait(timeout=30), 0)
                keys = s.stored()
                saved = (int(keys["Left"]), int(keys["Top"]))
                self.assertIn(saved, (STORED, RULE_PLACE) if config else (STORED,))
                s.stop()


if __name__ == "__main__":
    unittest.main()
