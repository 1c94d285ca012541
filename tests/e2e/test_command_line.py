#!/usr/bin/env python3
"""The command line of the real program: --help and --version answer and end with no
display at all and no file written; a wrong argument is refused with status 2; Qt's own
options still reach Qt."""

import os
import shutil
import subprocess
import tempfile
import unittest

import harness as e2e


def files_under(root):
    return sorted(
        os.path.relpath(os.path.join(folder, name), root)
        for folder, _, names in os.walk(root)
        for name in names
    )


class NoDisplay(unittest.TestCase):
    """The binary beside where its settings file would be, a home of its own, and
    nothing to show a window on."""

    def setUp(self):
        binary = e2e.tamzo_binary()
        if binary is None:
            self.skipTest("no tamzo binary: set TAMZO_BIN")
        self.folder = tempfile.mkdtemp(prefix="tamzo-cli-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.program_dir = os.path.join(self.folder, "program")
        self.home = os.path.join(self.folder, "home")
        os.makedirs(self.program_dir)
        os.makedirs(self.home)
        self.binary = os.path.join(self.program_dir, "tamzo")
        shutil.copy2(binary, self.binary)
        self.env = {
            k: v
            for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME")
        }
        self.env.update(HOME=self.home, DBUS_SESSION_BUS_ADDRESS="disabled:")

    def run_program(self, args):
        return subprocess.run(
            [self.binary] + args,
            cwd=self.home,
            env=self.env,
            capture_output=True,
            text=True,
            timeout=30,
        )

    def test_answers_and_refusals(self):
        version = os.environ["TAMZO_VERSION"]
        # args, status, a text stdout must hold (None: stdout empty), a text stderr must
        # hold (None: stderr empty)
        cases = [
            (["--help"], 0, "--version", None),
            (["-h"], 0, "Usage: tamzo", None),
            (["--version"], 0, "Tamzo %s\n" % version, None),
            (["-v"], 0, "Tamzo %s\n" % version, None),
            # The first of several that ends the program decides.
            (["--version", "--bogus"], 0, "Tamzo %s\n" % version, None),
            (["--bogus"], 2, None, "unknown option '--bogus'"),
            (["-x"], 2, None, "unknown option '-x'"),
            (["TAMZO.CFG"], 2, None, "unexpected argument 'TAMZO.CFG'"),
            (["--", "--help"], 2, None, "unexpected argument '--'"),
            (["-platform"], 2, None, "option '-platform' needs a value"),
            (["-platform", "offscreen", "--nonsense"], 2, None, "'--nonsense'"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                result = self.run_program(args)
                self.assertEqual(result.returncode, status, result.stderr)
                if out is None:
                    self.assertEqual(result.stdout, "")
                else:
                    self.assertIn(out, result.stdout)
                if err is None:
                    self.assertEqual(result.stderr, "")
                else:
                    self.assertIn(err, result.stderr)
                    self.assertIn("Try 'tamzo --help'", result.stderr)
                if args == ["--version"]:
                    self.assertEqual(result.stdout, "Tamzo %s\n" % version)
                # No settings file, no user's copy, nothing else.
                self.assertEqual(files_under(self.program_dir), ["tamzo"])
                self.assertEqual(files_under(self.home), [])

    def test_help_names_every_option(self):
        result = self.run_program(["--help"])
        for option in ("-h, --help", "-v, --version", "-platform", "-display", "tamzo(1)"):
            self.assertIn(option, result.stdout)


class QtOptions(e2e.TamzoTestCase):
    def test_platform_and_display_reach_qt(self):
        """-platform xcb wins over QT_QPA_PLATFORM=offscreen, and -display over a
        DISPLAY that leads nowhere: the strip shows on the session's X server, and the
        close glyph ends the run as usual, saving the place."""
        s = self.start(settings=e2e.settings_text(left=300, top=200), launch=False)
        s.binary = os.path.join(s.folder, "tamzo")
        shutil.copy2(e2e.tamzo_binary(), s.binary)
        with open(s.settings_path, "w") as f:
            f.write(s.settings)
        s.app_log = os.path.join(s.folder, "tamzo.log")
        with open(s.app_log, "wb") as log:
            s.app = subprocess.Popen(
                [s.binary, "-platform", "xcb", "-display", s.display, "-name", "tamzo"],
                cwd=os.path.join(s.folder, "home"),
                stdout=subprocess.DEVNULL,
                stderr=log,
                env=dict(s.env, QT_QPA_PLATFORM="offscreen", DISPLAY=":9999"),
            )
        w = s.strip()
        self.assertEqual(s.frame_geometry(w).origin, (300, 200))
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=10), 0)
        keys = e2e.read_settings(s.settings_path)
        self.assertEqual((keys.get("Left"), keys.get("Top")), ("300", "200"))


if __name__ == "__main__":
    unittest.main()
