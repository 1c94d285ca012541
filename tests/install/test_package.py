#!/usr/bin/env python3
"""The Debian package, installed as a system would install it: unpacked root-owned and
run by the user nobody with a home of their own. The file beside the program gives the
defaults; what the user changes goes to the user's own copy, and the next start reads
it; the file beside the program stays as the administrator left it."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

import harness as e2e
from harness.users import as_nobody

USER = "nobody"


def package():
    path = os.environ.get("TAMZO_DEB")
    return path if path and os.path.isfile(path) else None


class Package(e2e.TamzoTestCase):
    def unpack(self):
        deb = package()
        if deb is None:
            self.skipTest("no package: set TAMZO_DEB (the package_build test makes it)")
        root = tempfile.mkdtemp(prefix="tamzo-package-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        os.chmod(root, 0o755)
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True, timeout=120)
        # As dpkg leaves it: everything root's, nothing writable by others.
        for folder, names, files in os.walk(root):
            for name in names + files:
                os.lchown(os.path.join(folder, name), 0, 0)
        return root

    def launch_as_user(self, s, program, home):
        s.app_log = os.path.join(s.folder, "tamzo-%d.log" % len(os.listdir(s.folder)))
        with open(s.app_log, "wb") as log:
            s.app = s.run_binary(e2e.as_user([program], USER), {"HOME": home}, log)
        return s.strip()

    @as_nobody
    def test_settings_go_to_the_users_copy(self):
        root = self.unpack()
        link = os.path.join(root, "usr/bin/tamzo")
        program = os.path.realpath(link)
        self.assertTrue(program.startswith(os.path.join(root, "usr/lib/")), program)
        beside = os.path.join(os.path.dirname(program), "TAMZO.CFG")
        # The administrator's starting point for everyone, with a section of its own.
        defaults = e2e.settings_text((2031, 1, 2, 3, 4, 5), on_top=False, left=300, top=200,
                                     extra="[Site]\nNote=kept\n")
        with open(beside, "w") as f:
            f.write(defaults)
        os.chmod(beside, 0o644)

        s = self.start(launch=False)
        home = os.path.join(s.folder, "home-of-nobody")
        os.makedirs(home)
        shutil.chown(home, USER)
        os.chmod(s.folder, 0o755)
        known = set(s.find_windows("Tamzo", visible=False))

        # Started by the link on the PATH, as the menu entry does.
        w = self.launch_as_user(s, link, home)
        self.assertEqual(s.frame_geometry(w).origin, (300, 200))
        g = s.geometry(w)
        moved = (300 + 40, 200 + 30)
        s.drag((g.x + e2e.TITLE_POINT[0], g.y + e2e.TITLE_POINT[1]), (40, 30),
               lambda: s.frame_geometry(s.strip()).origin == moved, w)
        s.click_in(s.strip(), e2e.CLOSE_POINT)
        # No box: the run ends at once with status 0, and no other window came up.
        self.assertEqual(s.wait_exit(timeout=15), 0, s.app_stderr())
        self.assertEqual(set(s.find_windows("Tamzo", visible=False)) - known, set())
        self.assertNotIn("Unable to write", s.app_stderr())

        with open(beside) as f:
            self.assertEqual(f.read(), defaults)
        self.assertEqual(os.stat(beside).st_uid, 0)
        copies = glob.glob(os.path.join(home, ".config", "**", "TAMZO.CFG"), recursive=True)
        self.assertEqual(len(copies), 1, copies)
        print("the user's copy: %s" % os.path.relpath(copies[0], home))
        self.assertEqual(os.stat(copies[0]).st_uid, os.stat(home).st_uid)
        sections = e2e.parse_ini(open(copies[0]).read())
        self.assertEqual((sections["Tamzo"]["Left"], sections["Tamzo"]["Top"]), ("340", "230"))
        self.assertEqual(sections["Tamzo"]["Year"], "2031")
        self.assertEqual(sections.get("Site"), {"Note": "kept"})

        # The next start stands where the strip was dragged.
        w = self.launch_as_user(s, link, home)
        self.assertEqual(s.frame_geometry(w).origin, moved)
        s.click_in(w, e2e.CLOSE_POINT)
        self.assertEqual(s.wait_exit(timeout=15), 0, s.app_stderr())
        with open(beside) as f:
            self.assertEqual(f.read(), defaults)

    def test_package_holds_the_installed_tree(self):
        root = self.unpack()
        files = set()
        for folder, _, names in os.walk(root):
            files.update(os.path.relpath(os.path.join(folder, n), root) for n in names)
        program = os.path.relpath(os.path.realpath(os.path.join(root, "usr/bin/tamzo")), root)
        for path in (
            program,
            "usr/bin/tamzo",
            "usr/share/applications/org.example.Tamzo.desktop",
            "usr/share/metainfo/org.example.Tamzo.metainfo.xml",
            "usr/share/icons/hicolor/48x48/apps/org.example.Tamzo.png",
            "usr/share/man/man1/tamzo.1.gz",
            "usr/share/doc/tamzo/copyright",
        ):
            self.assertIn(path, files)
        # Nothing from the builder's home, nothing outside /usr.
        self.assertEqual({f.split("/")[0] for f in files}, {"usr"})
        result = subprocess.run(
            [os.path.join(root, program), "--version"], capture_output=True, text=True,
            env={"PATH": "/usr/bin:/bin"}, timeout=30,
        )
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, "Tamzo %s\n" % os.environ["TAMZO_VERSION"])


if __name__ == "__main__":
    unittest.main()
