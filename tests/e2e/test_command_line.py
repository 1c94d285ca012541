#!/usr/bin/env python3
"""The command line of the real program: --help and --version answer and end with no
display at all and no file written; a wrong argument is refused with status 2; Qt's own
options still reach Qt."""

import os
import resource
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import unittest

import harness as e2e


def unserved_display(test):
    """':N', an X display that no server serves: its abstract socket name held, unlistened,
    by this process for the test's length, so that no X server starts on it meanwhile."""
    for number in range(6000, 7000):
        if os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        held = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            held.bind("\0/tmp/.X11-unix/X%d" % number)
        except OSError:
            held.close()
            continue
        test.addCleanup(held.close)
        return ":%d" % number
    raise RuntimeError("no free display number")


def refusing_display(test):
    """':N', a private Xvfb that lets in only the clients with its cookie, which the
    program is not given."""
    folder = tempfile.mkdtemp(prefix="tamzo-auth-")
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    cookies = os.path.join(folder, "cookies")
    with open(cookies, "wb") as f:
        # One entry of the Xauthority format, for every display of any host (FamilyWild).
        fields = [b"", b"", b"MIT-MAGIC-COOKIE-1", os.urandom(16)]
        f.write(struct.pack(">H", 0xFFFF))
        for field in fields:
            f.write(struct.pack(">H", len(field)) + field)
    env = e2e.private_env(folder)
    xvfb, display = e2e.start_xvfb(folder, env, (640, 480), extra_args=("-auth", cookies))
    test.addCleanup(e2e.end_process, xvfb)
    return display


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

    def test_no_display_to_reach(self):
        """Started where no display answers, the program says so in one line, naming what
        it tried, and ends with status 1: no abort, no core dump, no file written."""
        runtime = os.path.join(self.folder, "runtime")  # no compositor's socket in it
        os.makedirs(runtime, mode=0o700)
        nobody = unserved_display(self)
        refusing = refusing_display(self)
        socket_named = "wayland: cannot connect to %s/wayland-0 (WAYLAND_DISPLAY is not set)"
        socket_named %= runtime
        # (what is set, the parts the line must hold)
        cases = (
            ({"DISPLAY": nobody}, ["xcb: cannot connect to DISPLAY=" + nobody, socket_named]),
            ({}, ["xcb: DISPLAY is not set", socket_named]),
            (
                {"DISPLAY": refusing, "XAUTHORITY": os.path.join(self.folder, "none")},
                ["xcb: DISPLAY=%s refused the connection: " % refusing, socket_named],
            ),
            (
                {"DISPLAY": nobody, "QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "wl-9"},
                ["wayland: cannot connect to %s/wl-9: " % runtime],
            ),
        )
        for variables, parts in cases:
            with self.subTest(**variables):
                env = dict(self.env, XDG_RUNTIME_DIR=runtime, **variables)
                result = subprocess.run(
                    [self.binary],
                    cwd=self.home,
                    env=env,
                    capture_output=True,
                    text=True,
                    timeout=60,
                    # Where the program aborted, the system would keep its core.
                    preexec_fn=lambda: resource.setrlimit(
                        resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY)
                    ),
                )
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = result.stderr.splitlines(keepends=True)
                self.assertEqual(len(lines), 1, result.stderr)
                line = lines[0]
                self.assertTrue(line.startswith("tamzo: could not connect to display: "), line)
                self.assertTrue(line.endswith("\n"), line)
                # One part for each plugin tried, and no other.
                self.assertEqual(line.count("; "), len(parts) - 1, line)
                for part in parts:
                    self.assertIn(part, line)
                self.assertEqual(result.stdout, "")
                self.assertEqual(files_under(self.program_dir), ["tamzo"])
                self.assertEqual(files_under(self.home), [])

    def test_a_platform_chosen_needs_no_display(self):
        """QT_QPA_PLATFORM=offscreen, with a DISPLAY that leads nowhere: Qt takes the user's
        platform and the run goes on, until a signal ends it as usual."""
        env = dict(self.env, DISPLAY=unserved_display(self), QT_QPA_PLATFORM="offscreen")
        app = subprocess.Popen(
            [self.binary], cwd=self.home, env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True,
        )
        self.addCleanup(app.stderr.close)
        self.addCleanup(e2e.end_process, app)
        maps = "/proc/%d/maps" % app.pid

        def plugin_loaded():
            if app.poll() is not None:
                raise AssertionError("ended with %s: %s" % (app.returncode, app.stderr.read()))
            with open(maps) as f:
                return "/platforms/libqoffscreen.so" in f.read()

        # Qt loads the plugin while the application object is made, after any look for a
        # display.
        e2e.poll(plugin_loaded, timeout=30, what="Qt to load the offscreen plugin")
        app.send_signal(signal.SIGTERM)
        _, said = app.communicate(timeout=30)
        self.assertEqual(app.returncode, 0, said)
        self.assertNotIn("could not connect", said)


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
