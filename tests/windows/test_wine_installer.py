"""The installer under Wine: a silent install lays out the program folder in
Program Files with Start-menu shortcuts that start in it; the installed note
registers itself to start at logon; the silent uninstaller takes away every
installed file, the shortcuts, its own entry and the note's Run value."""

import filecmp
import glob
import os

import wine
from wine import h

INSTALLED = r"C:\Program Files\Notavo"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Notavo"
SHORTCUTS = {"Notavo.lnk": "notavo.exe", "Notavo Shape Editor.lnk": "notavo-shape-editor.exe"}


def files_under(folder):
    found = set()
    for parent, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


class InstallerUnderWine(wine.WineTestCase):

    def setUp(self):
        super().setUp()
        setups = glob.glob(os.path.join(wine.WINDOWS_DIR, "notavo-*-setup.exe"))
        self.assertEqual(len(setups), 1, "one installer in %s: %r" % (wine.WINDOWS_DIR, setups))
        self.setup_exe = setups[0]

    def test_silent_install_and_uninstall(self):
        profile = self.profile()
        prefix = self.prefix
        done = prefix.run(self.setup_exe, "/S", timeout=240, check=False)
        self.assertEqual(done.returncode, 0, "the installer failed: %s" % done.stdout)

        folder = os.path.join(prefix.drive_c, "Program Files", "Notavo")
        program_files = files_under(wine.PROGRAM_DIR)
        self.assertIn("platforms/qwindows.dll", program_files)
        self.assertEqual(files_under(folder), program_files | {"uninstall.exe"},
                         "the installed files differ from the program folder")
        for name in ("notavo.exe", "menuskin.dat", "help/index.htm", "xOpen.wav"):
            self.assertTrue(filecmp.cmp(os.path.join(folder, name), os.path.join(wine.PROGRAM_DIR, name),
                                        shallow=False), "%s installed with other bytes" % name)

        menu = os.path.join(wine.start_menu(prefix), "Notavo")
        self.assertEqual(sorted(os.listdir(menu)), sorted(SHORTCUTS), "the Start-menu folder")
        for link, program in SHORTCUTS.items():
            strings = wine.read_shortcut(os.path.join(menu, link))
            with self.subTest(link):
                self.assertEqual(strings.get("workdir", "").rstrip("\\").lower(), INSTALLED.lower(),
                                 "the shortcut does not start in the program folder")
                self.assertTrue(strings.get("icon", "").lower().endswith(program),
                                "the shortcut's icon is not %s: %r" % (program, strings))
        self.assertEqual(prefix.reg_value(UNINSTALL_KEY, "DisplayName"), "Notavo")

        # The installed note registers itself, quoted for the space in the path.
        note = wine.WineNote(self.desktop, profile, folder=folder, windows_folder=INSTALLED)
        self._notes.append(note)
        note.window()
        expected = '"%s\\notavo.exe"' % INSTALLED

        def registered():
            registered.last = profile.run_value()
            return registered.last is not None and registered.last.lower() == expected.lower()
        registered.last = None
        h.poll(registered, 20, interval=0.3, message="the Run value of the installed note")
        note.stop()

        done = prefix.run(INSTALLED + "\\uninstall.exe", "/S", timeout=120, check=False)
        self.assertEqual(done.returncode, 0, "the uninstaller failed: %s" % done.stdout)
        # The uninstaller goes on from a copy of itself in the temporary folder.
        h.poll(lambda: not os.path.exists(folder), 60, interval=0.5, message="the program folder going")
        self.assertFalse(os.path.exists(menu), "the Start-menu folder stays")
        self.assertIsNone(profile.run_value(), "the note's Run value stays")
        self.assertIsNone(prefix.reg_values(UNINSTALL_KEY), "the uninstall entry stays")


if __name__ == "__main__":
    wine.main()
