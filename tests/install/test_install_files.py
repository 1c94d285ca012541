#!/usr/bin/env python3
"""What `cmake --install` stages for a package: the program, its link, the menu entry,
the icons, the AppStream metainfo, the manual page and the licence, checked by the
desktop's own validators."""

import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

import desktop_entry as de

APP_ID = "org.example.Tamzo"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# Prefixes a packager or a user may choose; the menu entry must start the program
# from each, whatever the Exec line has to quote.
PREFIXES = [
    ("system", "/usr"),
    ("space", "/opt/Count Down"),
    ("shell characters", "/opt/off $HOME `x` \"q\" (a|b); #c"),
]


def build_dir():
    return os.environ.get("TAMZO_BUILD_DIR") or os.path.join(SOURCE_DIR, "build")


class InstallFiles(unittest.TestCase):
    def install(self, prefix):
        """Installs into a fresh staging folder; returns where the prefix lies in it."""
        stage = tempfile.mkdtemp(prefix="tamzo-stage-")
        self.addCleanup(shutil.rmtree, stage, ignore_errors=True)
        env = dict(os.environ, DESTDIR=stage)
        result = subprocess.run(
            [os.environ.get("CMAKE", "cmake"), "--install", build_dir(), "--prefix", prefix],
            env=env,
            capture_output=True,
            text=True,
            timeout=300,
        )
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return stage + prefix

    def validate(self, args):
        result = subprocess.run(args, capture_output=True, text=True, timeout=120)
        output = (result.stdout + result.stderr).strip() or "(no output)"
        print("$ %s (%d)\n%s" % (" ".join(args[:-1]), result.returncode, output))
        return result

    def test_validators_accept_the_menu_entry_and_metainfo(self):
        for name, prefix in PREFIXES:
            with self.subTest(prefix=name):
                root = self.install(prefix)
                entry = os.path.join(root, "share/applications", APP_ID + ".desktop")
                result = self.validate(["desktop-file-validate", entry])
                self.assertEqual(result.returncode, 0, result.stdout)
                # Warnings and hints too: a clean entry prints nothing.
                self.assertEqual(result.stdout.strip(), "")
                metainfo = os.path.join(root, "share/metainfo", APP_ID + ".metainfo.xml")
                result = self.validate(["appstreamcli", "validate", "--no-net", metainfo])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                # Not even a hint: the release is there.
                self.assertNotIn("releases-info-missing", result.stdout + result.stderr)

    def test_menu_entry_starts_the_installed_program(self):
        for name, prefix in PREFIXES:
            with self.subTest(prefix=name):
                root = self.install(prefix)
                keys = de.read_entry(os.path.join(root, "share/applications", APP_ID + ".desktop"))
                self.assertEqual(keys["Name"], "Tamzo")
                self.assertEqual(keys["Type"], "Application")
                self.assertTrue(keys["Comment"])
                self.assertLessEqual({"Utility", "Clock"}, set(keys["Categories"].split(";")))
                self.assertEqual(keys["Icon"], APP_ID)
                # The final prefix, not the staging folder.
                argv = de.exec_argv(keys["Exec"])
                self.assertEqual(argv, [prefix + "/bin/tamzo"])

                real = os.path.join(root, "lib/tamzo/tamzo")
                link = os.path.join(root, "bin/tamzo")
                self.assertTrue(os.path.isfile(real) and not os.path.islink(real))
                self.assertTrue(os.access(real, os.X_OK))
                self.assertTrue(os.path.islink(link))
                # Relative, so it holds inside the stage and after unpacking.
                self.assertFalse(os.path.isabs(os.readlink(link)))
                self.assertEqual(os.path.realpath(link), os.path.realpath(real))

    def test_manual_page_and_licence(self):
        root = self.install("/usr")
        page = os.path.join(root, "share/man/man1/tamzo.1")
        result = subprocess.run(
            ["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
            env=dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80"),
            capture_output=True,
            text=True,
            timeout=60,
        )
        # groff's warnings are lintian's errors.
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with open(page) as f:
            text = f.read()
        self.assertIn('"Tamzo %s"' % os.environ["TAMZO_VERSION"], text.splitlines()[0])
        for part in ("FILES", "SIGNALS", "ENVIRONMENT", "EXIT STATUS"):
            self.assertIn(".SH " + (part if " " not in part else '"%s"' % part), text)
        for word in ("XDG_CONFIG_HOME", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
                     "SIGTERM", "TAMZO.CFG", "\\-\\-version"):
            self.assertIn(word, text)
        with open(os.path.join(root, "share/doc/tamzo/LICENSE")) as f, \
                open(os.path.join(SOURCE_DIR, "LICENSE")) as g:
            self.assertEqual(f.read(), g.read())

    def test_uninstall_takes_what_install_put(self):
        root = self.install("/usr")
        stage = root[: -len("/usr")]
        autostart = os.path.join(stage, "etc/xdg/autostart")

        def run(script):
            command = [os.environ.get("CMAKE", "cmake"), "-D", "PREFIX=/usr"]
            command += ["-D", "AUTOSTART_DIR=/etc/xdg/autostart"]
            command += ["-P", os.path.join(SOURCE_DIR, "desktop", script)]
            result = subprocess.run(
                command,
                env=dict(os.environ, DESTDIR=stage),
                capture_output=True,
                text=True,
                timeout=120,
            )
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        run("autostart.cmake")
        self.assertEqual(os.listdir(autostart), [APP_ID + ".desktop"])
        run("uninstall.cmake")
        self.assertEqual(de.files_under(stage), set())
        # The program's own folder goes with it when no settings file is left.
        self.assertFalse(os.path.exists(os.path.join(root, "lib/tamzo")))

    def test_icons_in_every_size_with_transparency(self):
        root = self.install("/usr")
        hicolor = os.path.join(root, "share/icons/hicolor")
        self.assertEqual(
            sorted(os.listdir(hicolor)), sorted("%dx%d" % (s, s) for s in ICON_SIZES)
        )
        for size in ICON_SIZES:
            with self.subTest(size=size):
                path = os.path.join(hicolor, "%dx%d" % (size, size), "apps", APP_ID + ".png")
                width, height, colour_type = de.png_header(path)
                self.assertEqual((width, height), (size, size))
                self.assertEqual(colour_type, 6, "RGBA: the icon keeps its transparent rows")
                # Top rows transparent, middle row opaque, as in the program's icon.
                blob = subprocess.run(
                    ["convert", path, "-depth", "8", "rgba:-"],
                    capture_output=True,
                    check=True,
                    timeout=60,
                ).stdout
                middle = size // 2
                alpha = [blob[(y * size + middle) * 4 + 3] for y in (0, middle, size - 1)]
                self.assertEqual(alpha, [0, 255, 0])

    def test_metainfo_names_the_entry_licence_and_screenshots(self):
        root = self.install("/usr")
        tree = ET.parse(os.path.join(root, "share/metainfo", APP_ID + ".metainfo.xml"))
        component = tree.getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.find("launchable").text, APP_ID + ".desktop")
        with open(os.path.join(SOURCE_DIR, "LICENSE")) as f:
            self.assertEqual(f.readline().strip(), "MIT License")
        self.assertEqual(component.findtext("project_license"), "MIT")
        # The one version, from project().
        releases = [r.get("version") for r in component.iter("release")]
        self.assertEqual(releases, [os.environ["TAMZO_VERSION"]])
        images = [i.text for i in component.iter("image")]
        self.assertTrue(images)
        for url in images:
            self.assertTrue(url.startswith("https://"), url)
            # Each names a picture the repository holds.
            self.assertTrue(
                os.path.isfile(os.path.join(SOURCE_DIR, "docs", url.rsplit("/", 1)[1])), url
            )


if __name__ == "__main__":
    unittest.main()
