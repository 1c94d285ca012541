#!/usr/bin/env python3
"""TAMZO.CFG beside the binary: what a run reads from it at start and leaves in it at exit."""

import os
import re
import resource
import shutil
import signal
import subprocess
import time
import unittest

import harness as e2e
from harness.users import as_nobody

KEYS = e2e.SETTINGS_KEYS
TARGET_KEYS = e2e.TARGET_KEYS


def decimal(text):
    """The value of a decimal integer as the program writes one: no leading zeros, no
    plus sign; None for anything else."""
    return int(text) if re.fullmatch(r"0|-?[1-9][0-9]*", text) else None


def section_lines(data, section="Tamzo"):
    """(key, value) of the key lines of one section, in file order."""
    pairs = []
    inside = False
    for raw in data.decode().splitlines():
        line = raw.strip()
        if line.startswith("[") and line.endswith("]"):
            inside = line[1:-1] == section
        elif inside and "=" in line:
            key, value = line.split("=", 1)
            pairs.append((key.strip(), value.strip()))
    return pairs


def without_own_keys(data):
    """The file's lines, line ends kept, less the program's nine keys in [Tamzo]."""
    kept = []
    inside = False
    for raw in data.splitlines(keepends=True):
        line = raw.decode().strip()
        if line.startswith("[") and line.endswith("]"):
            inside = line[1:-1] == "Tamzo"
        elif inside and line.split("=", 1)[0].strip() in KEYS and "=" in line:
            continue
        kept.append(raw)
    return b"".join(kept)


def seconds_between(start, end):
    """The local clock's (year, month, day, hour, minute, second) readings, whole
    seconds, from epoch time `start` to `end`."""
    return [e2e.local_fields(t) for t in range(int(start) - 1, int(end) + 2)]


def render_text_width(text):
    """Width and height in pixels of the dark part of `text` set in the toolkit's
    default font (Sans Serif, 9 points at 96 dpi), drawn by ImageMagick."""
    font = subprocess.run(
        ["fc-match", "-f", "%{file}", "Sans Serif"], capture_output=True, text=True, check=True
    ).stdout
    blob = subprocess.run(
        ["convert", "-font", font, "-pointsize", "9", "-density", "96", "label:" + text]
        + ["-depth", "8", "ppm:-"],
        capture_output=True,
        check=True,
    ).stdout
    shot = e2e.Shot.from_ppm(blob)
    x0, y0, x1, y1 = e2e.ink_box(shot, 0, 0, shot.width, shot.height)
    return x1 - x0 + 1, y1 - y0 + 1


def widest_ink_run(shot, g, gap=8):
    """The text line of a message box: in the upper half of the client `g`, the widest
    run of columns holding dark pixels, split where more than `gap` columns are empty.
    Returns (width, height) of that run's dark pixels."""
    columns = {}
    for y in range(g.y, g.y + g.height // 2):
        for x in range(g.x, g.x + g.width):
            if max(shot.pixel(x, y)) < 100:
                columns.setdefault(x, []).append(y)
    runs = []
    for x in sorted(columns):
        if runs and x - runs[-1][-1] <= gap:
            runs[-1].append(x)
        else:
            runs.append([x])
    if not runs:
        return None
    run = max(runs, key=lambda r: r[-1] - r[0])
    ys = [y for x in run for y in columns[x]]
    return run[-1] - run[0] + 1, max(ys) - min(ys) + 1


# A config home the user nobody cannot write, for the cases whose writes must fail: the
# user's copy cannot be made either, and the boxes stay. The root folder keeps the copy's
# path short enough for the message to stay on one line.
CLOSED_CONFIG_HOME = {"XDG_CONFIG_HOME": "/"}


def copy_in_closed_home(folder):
    """The user's copy that a program in `folder` would keep under CLOSED_CONFIG_HOME."""
    return "/tamzo" + folder + "/TAMZO.CFG"


class ErrorBoxes:
    """The exit whose writes all fail, as the user sees it: for the test cases of the
    settings file and of the user's copy."""

    def exit_through_two_error_boxes(self, s, w, known, named=None, read_text=True):
        """Closes the strip; the settings dialog's writes and then the strip's fail,
        each with an error box naming the file `named` (the settings file when None), and
        the program still ends normally. The text is read where it stays on one line
        (`read_text`): a longer one is wrapped by the box."""
        known.add(w)  # the strip bears the boxes' title too
        message = "Unable to write to %s." % (named or s.settings_path)
        expected_ink = render_text_width(message) if read_text else None
        s.click_in(w, e2e.CLOSE_POINT)
        # One box for the settings dialog's writes, then one for the strip's.
        for box in ("settings dialog", "strip"):
            with self.subTest(box=box):
                b = s.wait_new_window("Tamzo", known)
                known.add(b)
                self.assertEqual(s.window_pid(b), s.app.pid)
                self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", s.prop(b, "_NET_WM_WINDOW_TYPE"))
                g = s.geometry(b)

                def text_drawn():
                    ink = widest_ink_run(s.screenshot(), g)
                    return ink if ink and abs(ink[0] - expected_ink[0]) <= 2 else None

                if read_text:
                    try:
                        ink = e2e.poll(text_drawn, timeout=5, what="the message text")
                    except TimeoutError:
                        ink = widest_ink_run(s.screenshot(), g)
                    self.assertIsNotNone(ink)
                    self.assertLessEqual(abs(ink[0] - expected_ink[0]), 2, (ink, expected_ink))
                    self.assertLessEqual(abs(ink[1] - expected_ink[1]), 1, (ink, expected_ink))
                # The error icon: a red disc left of the text.
                shot = s.screenshot()
                red = sum(
                    1
                    for y in range(g.y, g.y + g.height)
                    for x in range(g.x, g.x + 60)
                    if shot.pixel(x, y)[0] > 180 and max(shot.pixel(x, y)[1:]) < 80
                )
                self.assertGreater(red, 100)

                self.assertIsNone(s.app.poll(), "the program ended with a box open")
                s.key("Return")
                e2e.poll(lambda: b not in s.find_windows("Tamzo"), timeout=5, what="box closed")

        self.assertEqual(s.wait_exit(timeout=10), 0)
        self.assertEqual(set(s.find_windows("Tamzo")) - known, set())


class SettingsFileTest(ErrorBoxes, e2e.TamzoTestCase):
    def close_and_read(self, s, w=None):
        """Ends the run with the close glyph and returns the file's bytes."""
        s.click_in(w or s.strip(), e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        with open(s.settings_path, "rb") as f:
            return f.read()

    def test_first_run_writes_all_keys_in_order(self):
        s = self.start()
        w = s.strip()
        shown = time.time()
        self.assertEqual(s.frame_geometry(w).origin, e2e.START_PLACE)
        s.let_tick(w)  # the file is touched only at exit
        self.assertFalse(os.path.exists(s.settings_path))

        data = self.close_and_read(s, w)
        self.assertTrue(data.decode().lstrip().startswith("[Tamzo]"), data)
        pairs = section_lines(data)
        self.assertEqual([k for k, _ in pairs], list(KEYS), data)
        values = {k: decimal(v) for k, v in pairs}
        self.assertNotIn(None, values.values(), data)

        self.assertEqual((values["Left"], values["Top"]), (226, 244))
        self.assertEqual(values["OnTop"], 0)
        # The target is the moment the settings dialog was created, between launch
        # and the strip being on the screen.
        target = tuple(values[k] for k in TARGET_KEYS)
        self.assertIn(target, seconds_between(s.launched_at, shown), data)

    def test_stored_position_places_the_strip(self):
        # (stored place, where the strip shows and the exit leaves it) on the 1024 x 768
        # screen: a place is taken as it is while any of the strip lies on the screen, and
        # one that leaves nothing of it there gives way to the start place. openbox itself
        # pulls a window in until a tenth of it shows (12 x 3 pixels of the strip): the
        # places barely on the screen keep more than that, so that openbox leaves them be,
        # and the one just off it would be pulled in by openbox if the program let it.
        cases = (
            ((600, 500), (600, 500)),
            ((-40, 740), (-40, 740)),  # partly off
            ((1010, 760), (1010, 760)),  # 14 x 8 pixels on the screen
            ((-106, -31), (-106, -31)),  # 14 x 5
            ((1024, 100), e2e.START_PLACE),  # just right of the screen
            ((5000, -3000), e2e.START_PLACE),  # on a monitor unplugged since
        )
        for (left, top), place in cases:
            with self.subTest(left=left, top=top):
                s = self.start(settings=e2e.settings_text(left=left, top=top))
                w = s.strip()
                self.assertEqual(s.frame_geometry(w).origin, place)
                self.assertEqual(s.frame_geometry(w).size, e2e.STRIP_SIZE)
                # The close glyph may lie off the screen: SIGTERM ends the run as it does.
                s.app.send_signal(signal.SIGTERM)
                self.assertEqual(s.wait_exit(timeout=10), 0)
                with open(s.settings_path, "rb") as f:
                    pairs = dict(section_lines(f.read()))
                self.assertEqual((pairs["Left"], pairs["Top"]), tuple(map(str, place)))
                s.stop()

    def test_stored_values_read_as_the_fields_show_them(self):
        # (stored lines, expected values after exit with None for the moment of start,
        # stay on top at start)
        cases = {
            "hex, clamped and signed values": (
                ["Day=0x1F", "Year=$7E8", "Month=13", "Hour=-5", "Min=+7", "Sec=0x", "OnTop=2"],
                dict(Year=2024, Month=12, Day=31, Hour=0, Min=7, Sec=None, OnTop=1),
                True,
            ),
            "unreadable values and a past year": (
                ["Day=1F", "Year=1999", "Month=0x", "Hour=24", "Min=$3B", "Sec=-1", "OnTop=yes"],
                dict(Year=1999, Month=None, Day=None, Hour=23, Min=59, Sec=0, OnTop=0),
                False,
            ),
        }
        positions = {"Year": 0, "Month": 1, "Day": 2, "Hour": 3, "Min": 4, "Sec": 5}
        for name, (lines, expected, on_top) in cases.items():
            with self.subTest(name):
                s = self.start(settings="[Tamzo]\n" + "\n".join(lines) + "\n")
                w = s.strip()
                shown = time.time()
                self.assertEqual("_NET_WM_STATE_ABOVE" in s.net_wm_state(w), on_top)
                # Both targets lie in the past.
                s.wait_count(lambda c: c == 0, timeout=30, wid=w)
                s.let_tick(w)
                self.assertEqual(s.read_count(w), 0)

                values = {k: decimal(v) for k, v in section_lines(self.close_and_read(s, w))}
                moments = seconds_between(s.launched_at, shown)
                for key, want in expected.items():
                    if want is None:  # the key's default, from the moment of start
                        self.assertIn(values[key], {m[positions[key]] for m in moments}, key)
                    else:
                        self.assertEqual(values[key], want, key)
                s.stop()

    def test_other_content_survives_byte_for_byte(self):
        original = (
            b"; written by hand\r\n"
            b"[Other]\r\n"
            b"Left=1\r\n"
            b"Name = keep  me\r\n"
            b"\r\n"
            b"[Tamzo]\r\n"
            b"# our section, with a key of someone else's\r\n"
            b"Day=5\r\n"
            b"Foo=bar\r\n"
            b"Year=2030\r\n"
            b"\r\n"
            b"[Last]\r\n"
            b"q=3\r\n"
        )
        s = self.start(launch=False)
        with open(s.settings_path, "wb") as f:
            f.write(original)
        s.launch()
        data = self.close_and_read(s)

        self.assertEqual(without_own_keys(data), without_own_keys(original), data)
        pairs = dict(section_lines(data))
        self.assertEqual(set(pairs), set(KEYS) | {"Foo"}, data)
        self.assertEqual((pairs["Day"], pairs["Year"], pairs["Foo"]), ("5", "2030", "bar"))
        self.assertEqual((pairs["Left"], pairs["Top"]), ("226", "244"))
        self.assertEqual(dict(section_lines(data, "Other")), {"Left": "1", "Name": "keep  me"})

    @as_nobody
    def test_read_only_file_two_error_boxes_then_normal_end(self):
        original = e2e.settings_text((2031, 1, 2, 3, 4, 5), on_top=False, left=300, top=200)
        s = self.start(launch=False, user="nobody")
        with open(s.settings_path, "w") as f:
            f.write(original)
        # The user's own file, read-only, in a folder the user may write.
        shutil.chown(s.settings_path, "nobody")
        os.chmod(s.settings_path, 0o444)
        known = set(s.find_windows("Tamzo", visible=False))
        s.launch(env=CLOSED_CONFIG_HOME)
        w = s.strip()
        self.assertEqual(s.frame_geometry(w).origin, (300, 200))

        self.exit_through_two_error_boxes(s, w, known)
        with open(s.settings_path) as f:
            self.assertEqual(f.read(), original)
        self.assertEqual(os.stat(s.settings_path).st_mode & 0o777, 0o444)


    def test_file_size_limit_fails_the_writes_not_the_program(self):
        # Both windows have keys to add, and neither batch fits under the limit: each
        # write fails as on a full disk, with its box, and the program ends normally
        # rather than die of SIGXFSZ.
        original = e2e.settings_text((2031, 1, 2, 3, 4, 5), extra="[Other]\nKey=kept\n")
        s = self.start(launch=False)
        with open(s.settings_path, "w") as f:
            f.write(original)
        known = set(s.find_windows("Tamzo", visible=False))
        s.launch()
        # As `prlimit --pid <pid> --fsize=16` would, once the program is running.
        resource.prlimit(s.app.pid, resource.RLIMIT_FSIZE, (16, 16))
        w = s.strip()
        before = sorted(os.listdir(s.folder))
        self.exit_through_two_error_boxes(s, w, known)
        with open(s.settings_path) as f:
            self.assertEqual(f.read(), original)
        self.assertEqual(sorted(os.listdir(s.folder)), before)

    @as_nobody
    def test_missing_file_in_unwritable_folder_leaves_nothing(self):
        s = self.start(launch=False, user="nobody")
        known = set(s.find_windows("Tamzo", visible=False))
        s.launch(env=CLOSED_CONFIG_HOME)
        w = s.strip()
        # The folder is taken back from the user while the program runs: at exit it
        # can neither create the file nor a temporary one beside it, and the place is
        # chosen then: the user's copy, which cannot be made either.
        os.chown(s.folder, 0, 0)
        os.chmod(s.folder, 0o755)
        before = sorted(os.listdir(s.folder))
        copy = copy_in_closed_home(s.folder)
        self.exit_through_two_error_boxes(s, w, known, named=copy)
        self.assertFalse(os.path.exists(s.settings_path))
        self.assertFalse(os.path.exists("/tamzo"))
        self.assertEqual(sorted(os.listdir(s.folder)), before)


    @as_nobody
    def test_writable_file_in_a_folder_the_user_cannot_write(self):
        # Installed beside the program by the administrator and left writable for users:
        # no new file can stand beside it, yet the values are saved.
        stored = "[Tamzo]\nYear=2031\nMonth=13\nDay=2\nHour=-5\nMin=4\nSec=5\nOnTop=0\n" \
                 "Left=300\nTop=200\n[Other]\nKey=kept\n"
        s = self.start(settings=stored, user="nobody")
        s.strip()
        os.chmod(s.settings_path, 0o666)
        os.chown(s.folder, 0, 0)
        os.chmod(s.folder, 0o755)
        before = sorted(os.listdir(s.folder))
        s.click_in(s.strip(), e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        with open(s.settings_path) as f:
            # The clamped fields are written back; one line grew shorter, so a file
            # that kept its old length would show a stray byte at its end.
            self.assertEqual(f.read(), stored.replace("Month=13", "Month=12")
                             .replace("Hour=-5", "Hour=0"))
        self.assertEqual(sorted(os.listdir(s.folder)), before)


if __name__ == "__main__":
    unittest.main()
