#!/usr/bin/env python3
"""The strip in GNOME's compositor: mutter, headless, with XWayland, the real binary
in it, driven by mutter's own pointer.

mutter's X window manager honours the place the strip asks for, keeps it above
others when "Always on top" is on, and moves it when the strip hands it a drag."""

import unittest

import harness as e2e
from harness import mutter
from harness.compositor import PLACE_CASES, plausible

START = e2e.START_PLACE
DRAG = (40, 30)
ABOVE = "_NET_WM_STATE_ABOVE"


def switch_middle(picture):
    """The brightness (r + g + b) of the pixels in the middle of the "Always on top"
    box, around the point that a click ticks it at."""
    cx, cy = e2e.ON_TOP_BOX
    return [sum(picture.pixel(x, y)) for x in range(cx - 4, cx + 5) for y in range(cy - 4, cy + 5)]


def unticked(picture):
    """The box drawn, white throughout: the switch is off."""
    return all(v >= 600 for v in switch_middle(picture))


def ticked(picture):
    """A dark mark in the box: the switch is on."""
    return sum(v < 200 for v in switch_middle(picture)) >= 8


def wait_switch(s, dialog, shows, what):
    def shown():
        picture = s.window_picture(dialog)
        return picture is not None and shows(picture)

    e2e.poll(shown, timeout=30, what=what)


def switch_on_top(s, strip):
    """Ticks "Always on top" in the settings dialog, clicked where mutter shows it, and
    closes the dialog with OK. Each click is seen done before the pointer moves on:
    XWayland may read a click together with the move after it, and then hands the
    click to no window."""
    s.click_at(START[0] + e2e.DIGITS_POINT[0], START[1] + e2e.DIGITS_POINT[1], over=strip)
    dialog = s.wait_x_window(e2e.SETTINGS_TITLE)
    x, y, _, _ = s.x_geometry(dialog)
    wait_switch(s, dialog, unticked, '"Always on top" shown off')
    s.click_at(x + e2e.ON_TOP_BOX[0], y + e2e.ON_TOP_BOX[1], over=dialog)
    wait_switch(s, dialog, ticked, '"Always on top" shown ticked')
    s.click_at(x + e2e.OK_BUTTON[0], y + e2e.OK_BUTTON[1], over=dialog)
    e2e.poll(
        lambda: not s.x_windows(e2e.SETTINGS_TITLE), timeout=30, what="the dialog to close"
    )


def held_above(s):
    """The strip's window, once it stands held above (the switch re-creates it)."""

    def above():
        w = s.wait_x_window(e2e.STRIP_TITLE)
        return w if ABOVE in s.net_wm_state(w) else None

    return e2e.poll(above, timeout=30, what="the strip held above")


class MutterTest(mutter.MutterTestCase):
    def test_strip_shows_at_its_place_and_counts(self):
        for name, left, top, where in PLACE_CASES:
            with self.subTest(name):
                s, w, target = self.launch_strip(where, left=left, top=top)
                self.assertEqual(s.x_geometry(w)[2:], e2e.STRIP_SIZE)
                count = e2e.poll(
                    lambda: s.window_count(w), timeout=30, interval=0.2, what="a count"
                )
                self.assertTrue(plausible(count, target, s.launched_at), count)
                s.stop()

    def test_on_top_keeps_the_strip_above_an_active_window(self):
        # The strip over another X window's middle, which is then activated: it comes
        # to the top of the normal windows, and only "Always on top" stays above it.
        for on_top in (True, False):
            with self.subTest(on_top=on_top):
                s, strip, _ = self.launch_strip(START, on_top=on_top)
                s.start_other(["xlogo", "-geometry", "300x200+150+150"])
                other = s.wait_x_window("xlogo")
                e2e.poll(lambda: other in s.stacking(), timeout=30, what="xlogo managed")
                s.x(["xdotool", "windowactivate", str(other)], check=False)
                e2e.poll(lambda: s.active_window() == other, timeout=30, what="xlogo active")

                def settled():
                    order = s.stacking()
                    return (order.index(strip) > order.index(other)) == on_top

                e2e.poll(settled, timeout=30, what=lambda: "stacking %s" % s.stacking())
                self.assertEqual(ABOVE in s.net_wm_state(strip), on_top)
                s.stop()

    def test_switch_drag_and_close_keep_the_place(self):
        s, w, _ = self.launch_strip(START, on_top=False)
        self.assertNotIn(ABOVE, s.net_wm_state(w))

        # "Always on top" through the settings dialog. The switch re-creates the strip's
        # window, which comes back where it was, held above.
        switch_on_top(s, w)
        w = held_above(s)
        s.wait_x_origin(w, START)

        # A press on the title picture hands the move to mutter, which follows its
        # own pointer.
        moved = (START[0] + DRAG[0], START[1] + DRAG[1])
        s.drag(
            (START[0] + e2e.TITLE_POINT[0], START[1] + e2e.TITLE_POINT[1]),
            DRAG,
            lambda: s.x_origin(w) == moved,
            over=w,
        )
        self.assertEqual(s.x_origin(w), moved)

        s.click_at(moved[0] + e2e.CLOSE_POINT[0], moved[1] + e2e.CLOSE_POINT[1], over=w)
        self.assertEqual(s.wait_exit(), 0)
        stored = s.stored()
        self.assertEqual((stored.get("Left"), stored.get("Top")), tuple(str(v) for v in moved))
        self.assertEqual(stored.get("OnTop"), "1")

    def test_switch_with_xwayland_behind(self):
        # XWayland on a busy machine: it runs again only once the pointer has moved on
        # after a click, and reads the click and the move together.
        s, w, _ = self.launch_strip(START, on_top=False)
        with s.xwayland_behind():
            switch_on_top(s, w)
        held_above(s)
        s.stop()


if __name__ == "__main__":
    unittest.main()
