#!/usr/bin/env python3
"""`make install` for an ordinary user, end to end: the menu entry starts the installed
program on a real X server, the settings file lands beside the real executable, and
`make uninstall` takes everything but that file away again."""

import os
import subprocess
import unittest

import desktop_entry as de
import harness as e2e

HERE = os.path.dirname(os.path.abspath(__file__))
APP_ID = "org.example.Tamzo"
SOURCE_DIR = os.path.normpath(os.path.join(HERE, "..", ".."))
MENU_ENTRY = ".local/share/applications/%s.desktop" % APP_ID
AUTOSTART_ENTRY = ".config/autostart/%s.desktop" % APP_ID
PROGRAM = ".local/lib/tamzo/tamzo"
LINK = ".local/bin/tamzo"
SETTINGS = ".local/lib/tamzo/TAMZO.CFG"


def ours(files):
    """The files among `files` that installing, running or removing Tamzo may touch:
    those under ~/.local and ~/.config, and any settings file. (The desktop's own
    session files, such as D-Bus's, are not ours.)"""
    return {
        f
        for f in files
        if f.startswith((".local/", ".config/")) or os.path.basename(f) == "TAMZO.CFG"
    }


class UserInstall(e2e.TamzoTestCase):
    def make(self, target):
        """Runs `make <target>` in the source folder as the user would, with the
        test's build folder."""
        build = os.environ.get("TAMZO_BUILD_DIR") or os.path.join(SOURCE_DIR, "build")
        result = subprocess.run(
            ["make", "-C", SOURCE_DIR, target, "BUILD=" + build, "JOBS=2"],
            env=self.env,
            capture_output=True,
            text=True,
            timeout=900,
        )
        print("$ make %s (%d)\n%s" % (target, result.returncode, result.stdout[-3000:]))
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        return result.stdout

    def test_install_run_from_menu_and_uninstall(self):
        session = self.start(launch=False)
        # A home whose path needs quoting in the menu entry, as some users' do.
        self.home = os.path.join(session.folder, "home of a user")
        os.makedirs(self.home)
        drop = ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "DESTDIR", "PREFIX", "AUTOSTART_DIR")
        self.env = {k: v for k, v in session._env.items() if k not in drop}
        self.env["HOME"] = self.home
        home = lambda rel: os.path.join(self.home, rel)  # noqa: E731

        self.make("install")
        self.assertTrue(os.path.isfile(home(PROGRAM)) and not os.path.islink(home(PROGRAM)))
        self.assertEqual(os.path.realpath(home(LINK)), os.path.realpath(home(PROGRAM)))
        installed = de.files_under(self.home)
        self.assertIn(MENU_ENTRY, installed)
        self.assertNotIn(SETTINGS, installed)

        # Start it as a launcher does: the Exec line, from the home folder.
        argv = de.exec_argv(de.read_entry(home(MENU_ENTRY))["Exec"])
        print("Exec line starts %r" % argv)
        self.assertEqual(argv, [home(LINK)])
        session.app_log = os.path.join(session.folder, "tamzo.log")
        with open(session.app_log, "wb") as log:
            session.app = subprocess.Popen(
                argv, cwd=self.home, env=self.env, stdout=subprocess.DEVNULL, stderr=log
            )
        wid = session.strip(timeout=30)
        # No settings yet: the target is the moment of the start, so the count is 0.
        session.wait_count(lambda count: count == 0, timeout=30, wid=wid)
        where = session.geometry(wid)
        print("strip at %d,%d, showing 0" % (where.x, where.y))
        session.click_in(wid, e2e.CLOSE_POINT)
        self.assertEqual(session.wait_exit(timeout=30), 0)

        # Beside the real executable, not beside the link or in the working folder.
        left_by_run = ours(de.files_under(self.home) - installed)
        print("the run wrote: %s" % sorted(left_by_run))
        self.assertEqual(left_by_run, {SETTINGS})
        with open(home(SETTINGS), "rb") as f:
            settings = f.read()
        written = e2e.parse_ini(settings.decode())["Tamzo"]
        self.assertEqual((int(written["Left"]), int(written["Top"])), (where.x, where.y))

        self.make("install-autostart")
        with open(home(AUTOSTART_ENTRY)) as a, open(home(MENU_ENTRY)) as m:
            self.assertEqual(a.read(), m.read())

        self.make("uninstall")
        remaining = ours(de.files_under(self.home))
        print("left after uninstall: %s" % sorted(remaining))
        self.assertEqual(remaining, {SETTINGS})
        with open(home(SETTINGS), "rb") as f:
            self.assertEqual(f.read(), settings)
        # Nothing left to take, nothing taken the second time.
        self.make("uninstall")
        self.assertEqual(ours(de.files_under(self.home)), {SETTINGS})


if __name__ == "__main__":
    unittest.main()
