#!/usr/bin/env python3
"""The strip in a Wayland session: weston with XWayland, the real binary in it.

By default the program takes XWayland, where it places itself; as a native Wayland
client (where there is no X server, or by the user's QT_QPA_PLATFORM) it still runs,
drags, shows its dialogs and exits, and leaves the stored place alone."""

import unittest

import harness as e2e
from harness import weston
from harness.compositor import PLACE_CASES, STORED_PLACE as STORED, ahead, plausible
from tamzo_toolbox.screen import colours, crop, shrink

START = e2e.START_PLACE
DRAG = (40, 30)
AGAIN = (-30, 60)
TARGET_KEYS = e2e.TARGET_KEYS
FACE = bytes((192, 192, 192))  # the dialogs' button face
LIT_BODIES = {(0, 255, 156)}  # a lit segment: a later count may light one the 1x strip had unlit


def face_pixels(shot):
    data = shot._data
    return sum(1 for i in range(0, len(data), 3) if data[i : i + 3] == FACE)


def shown_at(s, origin):
    """Whether weston shows the strip with its client corner at `origin`: its last LED
    cell, which the pointer on the title picture does not cover, is there."""
    return e2e.read_cells(s.screenshot(), origin)[-1] is not None


def set_on_top(s):
    """Ticks "Always on top" in the settings dialog that has just been opened and
    closes it with OK: the focus starts in the day field, six tabs reach the switch,
    two more the OK button."""
    e2e.poll(lambda: face_pixels(s.screenshot()) > 10000, timeout=30, what="the dialog")
    s.key(*["Tab"] * 6, "space", "Tab", "Tab", "space")
    e2e.poll(lambda: face_pixels(s.screenshot()) < 1000, timeout=30, what="the dialog to close")


class XWaylandTest(weston.WestonTestCase):
    """No platform chosen, WAYLAND_DISPLAY and DISPLAY both set: the strip is an X client."""

    def test_strip_shows_at_its_place_on_xwayland(self):
        for name, left, top, where in PLACE_CASES:
            with self.subTest(name):
                # weston's window manager frames the window at 0, 0 first, then
                # puts the frame where the strip asked to be.
                s, _, target = self.launch_strip(where, left=left, top=top)
                # weston shows it there, and it counts toward the target.
                origin, count = s.wait_strip_count(lambda c: c > 0)
                self.assertEqual(origin, where)
                self.assertTrue(plausible(count, target, s.launched_at), count)
                s.stop()

    def test_drag_on_top_and_close_keep_the_new_place(self):
        s, w, _ = self.launch_strip(START, session=dict(backend="x11"))
        # The X window stands at its place before weston shows it and takes input for it
        # (weston 14 maps it later than 10): a press before then reaches the desktop.
        self.assertEqual(s.wait_strip_count(lambda c: c > 0)[0], START)

        # A press on the title picture hands the move to weston's window manager.
        moved = (START[0] + DRAG[0], START[1] + DRAG[1])
        s.drag(
            (START[0] + e2e.TITLE_POINT[0], START[1] + e2e.TITLE_POINT[1]),
            DRAG,
            lambda: s.x_origin(w) == moved,
        )
        self.assertEqual(s.wait_strip_count(lambda c: c > 0)[0], moved)

        # "Always on top" through the settings dialog, by the keyboard: weston shows
        # the dialog where its shell puts it, not where XWayland's window manager
        # keeps its frame, so the X geometry tells no place to click.
        s.click_at(moved[0] + e2e.DIGITS_POINT[0], moved[1] + e2e.DIGITS_POINT[1])
        s.wait_x_window(e2e.SETTINGS_TITLE)
        set_on_top(s)
        e2e.poll(
            lambda: not s.x_windows(e2e.SETTINGS_TITLE), timeout=30, what="the dialog to close"
        )
        # The switch re-creates the strip's window, which must come back where it
        # was dragged to.
        w = s.wait_x_window(e2e.STRIP_TITLE)
        s.wait_x_origin(w, moved)
        self.assertEqual(s.wait_strip_count(lambda c: c > 0)[0], moved)
        # weston's window manager offers no above state: it takes the request and
        # leaves the window in its ordinary stacking.
        self.assertNotIn("_NET_WM_STATE_ABOVE", s.wm_supported())

        # A second drag, then the close glyph: the file holds where the strip ended.
        start = (moved[0] + e2e.TITLE_POINT[0], moved[1] + e2e.TITLE_POINT[1])
        moved = (moved[0] + AGAIN[0], moved[1] + AGAIN[1])
        s.drag(start, AGAIN, lambda: s.x_origin(w) == moved)
        s.click_at(moved[0] + e2e.CLOSE_POINT[0], moved[1] + e2e.CLOSE_POINT[1])
        self.assertEqual(s.wait_exit(), 0)
        stored = s.stored()
        self.assertEqual((stored.get("Left"), stored.get("Top")), tuple(str(v) for v in moved))
        self.assertEqual(stored.get("OnTop"), "1")


class NativeWaylandTest(weston.WestonTestCase):
    """The strip as a Wayland client: weston places it, the program cannot know where."""

    def test_without_x_server_falls_back_to_wayland_and_counts(self):
        fields, target = ahead()
        s = self.start(settings=e2e.settings_text(fields, left=STORED[0], top=STORED[1]))
        s.launch(x_display=False)
        origin, first = s.wait_strip_count(lambda c: c > 0)
        self.assertTrue(plausible(first, target, s.launched_at), first)
        # The count goes on.
        origin_later, later = s.wait_strip_count(lambda c: c < first)
        self.assertTrue(plausible(later, target, s.launched_at), later)
        self.assertEqual(origin_later, origin)

    def test_user_choice_of_wayland_drags_sets_and_exits(self):
        # With a stored place and without one: either way the file keeps what it had.
        for name, place in (("stored place", STORED), ("no stored place", None)):
            with self.subTest(name):
                left, top = place or (None, None)
                s = self.start(
                    backend="x11", settings=e2e.settings_text(ahead()[0], left=left, top=top)
                )
                self.drag_set_and_close(s)
                stored = s.stored()
                self.assertEqual(
                    (stored.get("Left"), stored.get("Top")),
                    tuple(str(v) for v in place) if place else (None, None),
                )
                self.assertEqual(stored.get("OnTop"), "1")
                self.assertEqual(set(stored) - {"Left", "Top"}, set(TARGET_KEYS) | {"OnTop"})
                s.stop()

    def drag_set_and_close(self, s):
        s.launch(platform="wayland")
        origin, first = s.wait_strip_count(lambda c: c > 0)
        s.wait_strip_count(lambda c: c < first)
        # The user's choice wins over the X server that is there.
        self.assertEqual(s.x_windows(e2e.STRIP_TITLE), [])

        # startSystemMove: weston moves the strip by the pointer's way.
        moved = (origin[0] + DRAG[0], origin[1] + DRAG[1])
        s.drag(
            (origin[0] + e2e.TITLE_POINT[0], origin[1] + e2e.TITLE_POINT[1]),
            DRAG,
            lambda: shown_at(s, moved),
        )

        s.click_at(moved[0] + e2e.DIGITS_POINT[0], moved[1] + e2e.DIGITS_POINT[1])
        set_on_top(s)

        # The switch re-created the strip, and weston placed it anew.
        where, _ = s.wait_strip_count(lambda c: c > 0)
        s.click_at(where[0] + e2e.CLOSE_POINT[0], where[1] + e2e.CLOSE_POINT[1])
        self.assertEqual(s.wait_exit(), 0)

class ScaledOutputTest(weston.WestonTestCase):
    """Native Wayland on an output of scale 2: the program draws its windows at twice
    their size in pixels, and weston shows those pixels as they are."""

    def strip_at(self, scale):
        """(the strip as weston shows it, scale x scale pixels a pixel; the same with each
        block as one pixel; the blocks of more than one colour), once it counts."""
        s = self.start(settings=e2e.settings_text(ahead()[0]), scale=scale)
        s.launch(x_display=False)
        cx, cy = e2e.cell_origin(0)
        width, height = e2e.STRIP_SIZE

        def seen():
            s.check_running("waiting for the strip on weston's output")
            shot = s.screenshot()
            # The first LED segment pixel in reading order is cell 0's top-left one.
            first = min(
                (at for at in (find_pixel(shot, body) for body in weston._CELL_BODIES) if at),
                default=None,
                key=lambda at: (at[1], at[0]),
            )
            if first is None:
                return None
            left, top = first[0] - scale * cx, first[1] - scale * cy
            if left < 0 or top < 0:
                return None
            big = crop(shot, left, top, scale * width, scale * height)
            small, mixed = shrink(big, scale)
            return (e2e.count_shown(small, (0, 0)) or 0) > 0 and (big, small, mixed)

        found = e2e.poll(seen, timeout=30, interval=0.2, what="a count on weston's output")
        s.stop()
        return found

    def test_pictures_have_only_their_own_colours_at_scale_2(self):
        _, one, _ = self.strip_at(1)
        big, small, mixed = self.strip_at(2)
        self.assertEqual(mixed, [], "2 x 2 blocks of more than one colour")
        self.assertLessEqual(colours(big), colours(one) | LIT_BODIES, colours(big) - colours(one))
        # Pixel for pixel the 1x strip, but for the digits of a count a second or more on.
        differ = [
            (x, y)
            for y in range(one.height)
            for x in range(one.width)
            if not (5 <= x < 114 and 16 <= y < 30) and small.pixel(x, y) != one.pixel(x, y)
        ]
        self.assertEqual(differ[:8], [], "%d pixels differ from the 1x strip" % len(differ))


def find_pixel(shot, colour):
    """(x, y) of the first pixel of `colour` in reading order, or None."""
    data = shot._data
    at = data.find(bytes(colour))
    while at >= 0 and at % 3:
        at = data.find(bytes(colour), at + 1)
    return None if at < 0 else (at // 3 % shot.width, at // 3 // shot.width)


if __name__ == "__main__":
    unittest.main()
