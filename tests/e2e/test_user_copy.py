#!/usr/bin/env python3
"""A program installed by the administrator: its folder and its TAMZO.CFG are root's,
and the user nobody runs it through the link on the PATH. The user's settings go to the
user's own copy under the config home, made from the file beside the program; where the
user has no home to write, the two error boxes come as before and nothing changes."""

import os
import shutil
import unittest

import harness as e2e
from harness.users import as_nobody
from test_settings_file import ErrorBoxes

SHIPPED = e2e.settings_text((2031, 1, 2, 3, 4, 5), on_top=False, left=300, top=200,
                            extra="[Other]\nKey=kept\n")


def file_state(path):
    """What a rewrite of `path` would change: its bytes, inode, mode and time."""
    info = os.stat(path)
    with open(path, "rb") as f:
        return f.read(), info.st_ino, info.st_mode, info.st_mtime_ns


def names_under(root):
    """Every name under `root`, relative to it."""
    return sorted(os.path.relpath(os.path.join(d, n), root)
                  for d, dirs, files in os.walk(root) for n in dirs + files)


class UserCopyTest(ErrorBoxes, e2e.TamzoTestCase):
    def install(self, s, home_is_users):
        """<folder>/usr as a package lays it out, root's: the program and the shipped
        settings in lib/tamzo, the link in bin. Returns the link."""
        program = os.path.join(s.folder, "usr", "lib", "tamzo")
        os.makedirs(program)
        os.makedirs(os.path.join(s.folder, "usr", "bin"))
        shutil.copy2(e2e.tamzo_binary(), os.path.join(program, "tamzo"))
        link = os.path.join(s.folder, "usr", "bin", "tamzo")
        os.symlink("../lib/tamzo/tamzo", link)
        with open(os.path.join(program, "TAMZO.CFG"), "w") as f:
            f.write(SHIPPED)
        os.chmod(s.folder, 0o755)
        shutil.chown(os.path.join(s.folder, "runtime"), "nobody", "nogroup")
        if home_is_users:
            shutil.chown(os.path.join(s.folder, "home"), "nobody", "nogroup")
        s.program_folder = program
        s.beside = os.path.join(program, "TAMZO.CFG")
        s.copy = os.path.join(s.folder, "home", ".config", "tamzo") + program + "/TAMZO.CFG"
        return link

    def run_installed(self, s, link, without_home=False):
        """Runs the installed program through its link as nobody; `without_home`: with
        neither HOME nor XDG_CONFIG_HOME set."""
        command = [link]
        if without_home:
            command = ["env", "-u", "HOME", "-u", "XDG_CONFIG_HOME"] + command
        s.app_log = os.path.join(s.folder, "tamzo.log")
        with open(s.app_log, "ab") as log:
            s.app = s.run_binary(e2e.as_user(command, "nobody"), log=log)
        return s.strip()

    @as_nobody
    def test_saved_to_the_users_copy_and_read_back(self):
        s = self.start(launch=False, watch=True)
        link = self.install(s, home_is_users=True)
        shipped = file_state(s.beside)
        before = names_under(s.program_folder)

        # The defaults come from the file beside the program.
        w = self.run_installed(s, link)
        self.assertEqual(s.frame_geometry(w).origin, (300, 200))
        g = s.geometry(w)
        moved = (340, 230)
        s.drag((g.x + e2e.TITLE_POINT[0], g.y + e2e.TITLE_POINT[1]), (40, 30),
               lambda: s.frame_geometry(s.strip()).origin == moved, w)
        s.click_in(s.strip(), e2e.CLOSE_POINT)
        # An error box would hold the exit until answered.
        self.assertEqual(s.wait_exit(timeout=10), 0, s.app_stderr())
        self.assertEqual(s.find_windows("Tamzo", visible=False), [])

        self.assertEqual(file_state(s.beside), shipped)
        self.assertEqual(names_under(s.program_folder), before)
        print("the user's copy: %s" % s.copy)
        with open(s.copy) as f:
            saved = e2e.parse_ini(f.read())
        self.assertEqual(saved["Other"], {"Key": "kept"})
        self.assertEqual((saved["Tamzo"]["Left"], saved["Tamzo"]["Top"]), ("340", "230"))
        self.assertEqual([saved["Tamzo"][k] for k in e2e.TARGET_KEYS],
                         ["2031", "1", "2", "3", "4", "5"])
        config = os.path.join(s.folder, "home", ".config")
        self.assertEqual(os.stat(config).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(s.copy).st_uid, os.stat(config).st_uid)

        # The next start stands where the last one ended.
        w = self.run_installed(s, link)
        self.assertEqual(s.frame_geometry(w).origin, moved)
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0, s.app_stderr())
        self.assertEqual(file_state(s.beside), shipped)

    @as_nobody
    def test_no_home_to_write_two_boxes_and_nothing_changed(self):
        # The home is root's: the copy cannot be made, and each window's failed writes
        # show their box. Without any home there is no copy, and the same. (Both paths
        # are too long for the box to keep the message on one line, where the text could
        # be read: the unit tests and the settings file's tests check what it names.)
        for case in ("home closed", "no home"):
            with self.subTest(case):
                s = self.start(launch=False)
                link = self.install(s, home_is_users=False)
                shipped = file_state(s.beside)
                known = set(s.find_windows("Tamzo", visible=False))
                w = self.run_installed(s, link, without_home=case == "no home")
                self.assertEqual(s.frame_geometry(w).origin, (300, 200))
                self.exit_through_two_error_boxes(s, w, known, read_text=False)
                self.assertEqual(file_state(s.beside), shipped)
                self.assertFalse(os.path.exists(os.path.join(s.folder, "home", ".config")))
                s.stop()

if __name__ == "__main__":
    unittest.main()
