"""The user's list survives what a real machine does to its settings file: a
full disk, a failing disk, no /proc, a hand edit while the note runs, and a
FIFO, a folder or a device link where the file or its lock belongs."""

import os
import shutil
import subprocess
import tempfile
import time

import harness as h

OLD = {"Count": "3", "1": "een", "2": "twee", "3": "drie"}

# The editor's buttons in its client area (pixels), centre points.
EDITOR_ADD = (176 + 36, 176 + 12)
EDITOR_OK = (176 + 36, 224 + 12)
EDITOR_TITLE = "Current Messages"
BOX_TITLE = "Ruvelin's Notavo"
# A hang check, not a timing: the note starts in well under a second.
START_BOUND = 10.0


def read(path):
    with open(path, "rb") as f:
        return f.read()


class StoreFaultsTest(h.E2ETestCase):

    def click_control(self, note, name):
        x, y, w, hgt = h.CONTROLS[name]
        self.desktop.pointer_to(*note.to_screen(x + w // 2, y + hgt // 2))
        self.desktop.press()
        self.desktop.release()

    def click_in(self, window, point):
        g = self.desktop.geometry(window)
        self.desktop.pointer_to(g.x + point[0], g.y + point[1])
        self.desktop.press()
        self.desktop.release()

    def open_editor(self, note):
        self.click_control(note, "btnEdit")
        return note.window_titled(EDITOR_TITLE)

    def add_message(self, note, editor, text):
        self.click_in(editor, EDITOR_ADD)
        box = note.window_titled(BOX_TITLE)
        self.desktop.type(text)
        self.desktop.key("Return")
        h.poll(lambda: not self.desktop.is_viewable(box), 10, message="the input box closing")

    def expect_save_refused(self, note, editor, profile, before):
        """OK on the editor: a box says the list could not be saved, the editor
        stays open and the file keeps every byte."""
        self.click_in(editor, EDITOR_OK)
        box = note.window_titled(BOX_TITLE)
        self.assertTrue(self.desktop.is_viewable(editor), "the editor closed although nothing was saved")
        self.assertEqual(read(profile.settings_path), before, "a failed save changed the file")
        self.desktop.key("Return")
        h.poll(lambda: not self.desktop.is_viewable(box), 10, message="the message closing")

    def expect_saved(self, note, editor, profile, messages):
        self.click_in(editor, EDITOR_OK)
        h.poll(lambda: not self.desktop.is_viewable(editor), 10, message="the editor closing after OK")
        stored = dict(profile.settings().items("Messages"))
        self.assertEqual(stored, messages)

    def start_with_list(self, profile, **env):
        profile.write_settings({"Messages": OLD, "State": {"MessageIndex": "2", "Window": "0"}})
        note = self.start_note(profile, **env)
        note.window()
        # The autostart entry is written once the note shows.
        h.poll(lambda: os.path.exists(profile.autostart_path), 10, message="the autostart entry")
        return note

    def test_full_disk_keeps_the_old_file_and_the_next_save_works(self):
        if os.geteuid() != 0:
            self.skipTest("a small tmpfs needs root")
        profile = self.profile()
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "notavo-e2e", profile.config]).returncode:
            self.skipTest("no tmpfs could be mounted")
        # After the note has stopped (cleanups run last in, first out).
        self.addCleanup(subprocess.run, ["umount", "-l", profile.config])
        note = self.start_with_list(profile)
        before = read(profile.settings_path)

        # Fill the disk to the last page.
        filler = os.path.join(profile.config, "filler")
        with open(filler, "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"f" * 4096)
            except OSError:
                pass

        self.click_control(note, "btnMoveDown")
        time.sleep(1.0)
        self.assertEqual(read(profile.settings_path), before, "an arrow click on a full disk changed the file")

        editor = self.open_editor(note)
        self.add_message(note, editor, "vier")
        self.expect_save_refused(note, editor, profile, before)
        # No temporary file is left behind; the two locks stay.
        self.assertEqual(sorted(os.listdir(os.path.dirname(profile.settings_path))),
                         ["Notavo.conf", "Notavo.conf.instance", "Notavo.conf.writer"])

        os.remove(filler)
        self.expect_saved(note, editor, profile, dict(OLD, Count="4", **{"4": "vier"}))
        h.poll(lambda: profile.value("State", "MessageIndex") is not None, 5, message="MessageIndex stored")
        with open(profile.settings_path + ".bak", "rb") as f:
            self.assertEqual(f.read(), before, "the backup is not the file the save replaced")

    def test_io_error_keeps_the_old_file(self):
        work = tempfile.mkdtemp(prefix="notavo-shim.")
        self.addCleanup(shutil.rmtree, work, True)
        shim = os.path.join(work, "eio_shim.so")
        subprocess.run(["cc", "-shared", "-fPIC", "-O1", "-o", shim, os.path.join(h.HERE, "eio_shim.c"), "-ldl"],
                       check=True)
        switch = os.path.join(work, "fail-now")
        profile = self.profile()
        note = self.start_with_list(profile, LD_PRELOAD=shim, NOTAVO_EIO_SWITCH=switch,
                                    NOTAVO_EIO_DIR=os.path.realpath(profile.config))
        before = read(profile.settings_path)
        open(switch, "w").close()

        self.click_control(note, "btnMoveUp")
        time.sleep(1.0)
        self.assertEqual(read(profile.settings_path), before, "an arrow click during I/O errors changed the file")
        editor = self.open_editor(note)
        self.add_message(note, editor, "vier")
        self.expect_save_refused(note, editor, profile, before)

        os.remove(switch)
        self.expect_saved(note, editor, profile, dict(OLD, Count="4", **{"4": "vier"}))

    def test_without_proc_a_new_message_is_still_saved(self):
        # A chroot or a sandbox where /proc is not mounted.
        profile = self.profile()
        profile.write_settings({"Messages": OLD, "State": {"MessageIndex": "2", "Window": "0"}})
        bus = self.session_bus(profile)
        done = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                               'umount -l /proc && test ! -e /proc/self && exec "$@"', "sh",
                               os.path.join(h.PROGRAM_DIR, "notavo"), "--add", "vier"],
                              env=profile.env(self.desktop, DBUS_SESSION_BUS_ADDRESS=bus.address), cwd=h.PROGRAM_DIR,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        self.assertEqual((done.returncode, done.stderr.decode()), (0, ""))
        self.assertEqual(dict(profile.settings().items("Messages")), dict(OLD, Count="4", **{"4": "vier"}))

    def test_hand_edit_under_a_running_note_survives_edit_and_ok(self):
        profile = self.profile()
        note = self.start_with_list(profile)
        # The user edits the file while the note runs.
        with open(profile.settings_path, "a", encoding="utf-8") as f:
            f.write("[Messages]\n2=twee, met de hand\n4=vier\nCount=4\n")
        editor = self.open_editor(note)
        self.desktop.key("Return")  # OK has the focus
        h.poll(lambda: not self.desktop.is_viewable(editor), 10, message="the editor closing after OK")
        parser = profile.settings()
        self.assertEqual(parser.get("Messages", "Count"), "4")
        self.assertEqual(parser.get("Messages", "2"), "twee, met de hand")
        self.assertEqual(parser.get("Messages", "4"), "vier")

    def test_special_files_never_hold_up_the_note(self):
        makers = {
            "FIFO": lambda path: os.mkfifo(path),
            "folder": lambda path: os.mkdir(path),
            "link to /dev/zero": lambda path: os.symlink("/dev/zero", path),
        }
        for name in ("Notavo.conf", "Notavo.conf.lock"):
            for kind, make in makers.items():
                with self.subTest(file=name, kind=kind):
                    profile = self.profile()
                    folder = os.path.dirname(profile.settings_path)
                    os.makedirs(folder)
                    if name != "Notavo.conf":
                        profile.write_settings({"Messages": OLD})
                    make(os.path.join(folder, name))
                    note = self.start_note(profile)
                    note.window(timeout=START_BOUND)
                    if name == "Notavo.conf":
                        # Told once, in a box, that the settings cannot be kept there.
                        box = note.box_titled("Notavo")
                        self.desktop.activate(box)
                        self.desktop.key("Return")
                        h.poll(lambda: not self.desktop.is_viewable(box), 10, message="the notice closing")
                    else:
                        self.click_control(note, "btnMoveDown")
                        h.poll(lambda: profile.value("State", "MessageIndex") == "2", 5,
                               message="MessageIndex written beside a special lock")
                    self.assertTrue(note.running(), "the note ended")
                    self.assertTrue(os.path.lexists(os.path.join(folder, name)), "the special file was removed")
                    note.stop()


if __name__ == "__main__":
    h.main()
