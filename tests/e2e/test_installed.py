"""The Debian package: built with cpack, unpacked into a temporary root, and
the unpacked note started the way its launcher starts it (the bin/ link, in
the folder that Path= names). It must come up cut to its outline, find its
sounds in its current folder, and register itself to start the same way."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import harness as h
import checks

sys.path.insert(0, os.path.join(h.SOURCE_DIR, "packaging", "tests"))
from installtools import desktop_entry, exec_arguments, kept_manifest, unescape_string  # noqa: E402

# What the program needs at run time, linked or loaded.
RUNTIME_PACKAGES = ["libqt6widgets6", "libqt6gui6", "libqt6core6", "qt6-qpa-plugins", "libsndfile1", "libpulse0",
                    "fonts-liberation2"]
DATA_DIR = os.path.join(h.SOURCE_DIR, "data")


def package_names(depends):
    names = set()
    for clause in depends.split(","):
        for alternative in clause.split("|"):
            if alternative.strip():
                names.add(alternative.split()[0].split(":")[0])
    return names


class InstalledNote(h.Note):
    """A run of the unpacked note, started through its launcher link in the
    folder its desktop entry names, with no platform chosen for it."""

    def __init__(self, desktop, profile, launcher, folder):
        self.desktop, self.profile = desktop, profile
        self.log = os.path.join(profile.root, "notavo-installed.log")
        self.started = time.monotonic()
        env = profile.env(desktop)
        env.pop("QT_QPA_PLATFORM", None)
        self.proc = h.spawn([launcher], env=env, cwd=folder, log=self.log)
        self._window = None


class InstalledPackageTest(h.E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        build = h.BUILD_DIR
        if not os.path.exists(os.path.join(build, "CPackConfig.cmake")):
            raise unittest.SkipTest("no CPackConfig.cmake in %s: configure the build first" % build)
        cls.work = tempfile.mkdtemp(prefix="notavo-package.", dir=os.environ.get("NOTAVO_TEST_ROOT") or None)
        with kept_manifest(build):
            made = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                                   "-B", os.path.join(cls.work, "out")], cwd=build, capture_output=True, text=True,
                                  timeout=240)
        debs = [os.path.join(cls.work, "out", f) for f in os.listdir(os.path.join(cls.work, "out"))
                if f.endswith(".deb")] if made.returncode == 0 else []
        if len(debs) != 1:
            raise AssertionError("cpack made %r:\n%s\n%s" % (debs, made.stdout[-3000:], made.stderr[-3000:]))
        cls.deb = debs[0]
        cls.root = os.path.join(cls.work, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True, timeout=60)
        cls.entry = desktop_entry(os.path.join(cls.root, "usr/share/applications/notavo.desktop"))
        cls.path = unescape_string(cls.entry.get("Path", ""))
        cls.folder = os.path.join(cls.root, cls.path.lstrip("/"))
        cls.sounds = sorted(f for f in os.listdir(DATA_DIR) if f.endswith(".wav"))

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(getattr(cls, "work", ""), ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_package_names_the_program_and_what_it_needs(self):
        version = subprocess.run([os.path.join(h.PROGRAM_DIR, "notavo"), "--version"], env=h.clean_env(),
                                 capture_output=True, text=True, timeout=30).stdout.split()
        self.assertEqual(self.field("Package"), "notavo")
        self.assertEqual(["notavo", self.field("Version")], version)
        depends = self.field("Depends")
        missing = [p for p in RUNTIME_PACKAGES if p not in package_names(depends)]
        self.assertEqual(missing, [], "Depends: " + depends)
        # QT_QPA_PLATFORM=wayland needs Qt's Wayland plugin.
        self.assertIn("qt6-wayland", package_names(self.field("Recommends")))
        copyright_file = os.path.join(self.root, "usr/share/doc/notavo/copyright")
        self.assertTrue(os.path.isfile(copyright_file), "the package has no copyright file")
        with open(copyright_file, encoding="utf-8") as f:
            self.assertIn("GPL-3.0-or-later", f.read())

    def test_launcher_starts_the_program_in_its_folder_with_its_sounds(self):
        self.assertEqual(self.path, "/usr/lib/notavo")
        self.assertEqual(exec_arguments(self.entry.get("Exec", "")), ["/usr/bin/notavo"])
        launcher = os.path.join(self.root, "usr/bin/notavo")
        self.assertEqual(os.path.realpath(launcher), os.path.realpath(os.path.join(self.folder, "notavo")))
        for name in self.sounds + ["menuskin.dat"]:
            self.assertTrue(os.path.isfile(os.path.join(self.folder, name)), "%s is not in %s" % (name, self.path))

    def start_installed(self):
        note = InstalledNote(self.desktop, self.profile(), os.path.join(self.root, "usr/bin/notavo"), self.folder)
        self._notes.append(note)
        return note

    def test_unpacked_note_shows_cut_to_its_outline(self):
        note = self.start_installed()
        geometry = note.geometry()
        self.assertEqual((geometry.w, geometry.h), (h.WINDOW_W, h.WINDOW_H))
        # The outline it must have, from the source tree: a package without
        # its shape files shows the whole rectangle and fails here.
        corners = h.read_shape(os.path.join(DATA_DIR, "menuskin.dat"))
        holes = checks.hole_points(geometry, corners)
        sheet = checks.sheet_points(geometry, corners)
        self.assertGreater(len(holes), 20)

        def shaped():
            shot = self.desktop.screenshot()
            shaped.last = (checks.mismatches(shot, geometry, holes, lambda x, y: h.ROOT_COLOUR, 4),
                           [p for p in sheet if h.close(h.window_pixel(shot, geometry, *p), h.ROOT_COLOUR, 4)])
            return not shaped.last[0] and not shaped.last[1]
        shaped.last = ([], [])
        try:
            h.poll(shaped, 10, message="the note cut to its outline")
        except h.Timeout:
            self.fail("outside the outline %d of %d points cover the desktop (%s); inside it %d of %d show it"
                      % (len(shaped.last[0]), len(holes), checks.describe(shaped.last[0]), len(shaped.last[1]),
                         len(sheet)))

    def test_unpacked_note_finds_its_sounds_and_registers_the_same_start(self):
        note = self.start_installed()
        note.window()
        proc = "/proc/%d" % note.pid
        folder = os.path.realpath(self.folder)
        self.assertEqual(os.path.realpath(proc + "/exe"), os.path.join(folder, "notavo"))
        # Sounds are file names relative to the current folder.
        cwd = os.path.realpath(proc + "/cwd")
        self.assertEqual(cwd, folder)
        for name in self.sounds:
            self.assertTrue(os.path.isfile(os.path.join(cwd, name)), name)

        autostart = os.path.join(note.profile.config, "autostart", "Notavo.desktop")
        h.poll(lambda: os.path.isfile(autostart), 10, message="the autostart entry")
        registered = desktop_entry(autostart)
        self.assertEqual(unescape_string(registered.get("Path", "")), folder)
        self.assertEqual(exec_arguments(registered.get("Exec", ""))[:1], [os.path.join(folder, "notavo")])


if __name__ == "__main__":
    h.main()
