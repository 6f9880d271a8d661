"""The user's list survives what a real machine does to its settings file: a
full disk, a failing disk, no /proc, a hand edit while the note runs, and a
FIFO, a folder or a device link where the file or its lock belongs."""

import glob
import os
import shutil
import stat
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


def store_state(path):
    """What the thing at path is and holds, without opening a FIFO or a device."""
    st = os.lstat(path)
    content = None
    if stat.S_ISLNK(st.st_mode):
        content = os.readlink(path)
    elif stat.S_ISREG(st.st_mode):
        content = read(path)
    return stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), st.st_ino, st.st_mtime_ns, content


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

    def test_commands_refuse_a_store_they_cannot_read_and_leave_it_where_it_is(self):
        def write(content):
            def make(path):
                with open(path, "wb") as f:
                    f.write(content)
            return make

        # name: (how the store is made, a command line that runs notavo)
        kinds = {
            "FIFO": (os.mkfifo, ()),
            "folder": (os.mkdir, ()),
            "link to /dev/zero": (lambda path: os.symlink("/dev/zero", path), ()),
            # Root reads any file: the command runs without that right.
            "unreadable": (lambda path: (write(b"[Messages]\nCount=1\n1=een\n")(path), os.chmod(path, 0)),
                           ("setpriv", "--bounding-set=-dac_override,-dac_read_search")),
            "a stray control byte": (write(b"[Messages]\nCount=1\n1=e\x01en\n"), ()),
        }
        for kind, (make, wrapper) in kinds.items():
            profile = self.profile()
            bus = self.session_bus(profile)
            folder = os.path.dirname(profile.settings_path)
            os.makedirs(folder)
            make(profile.settings_path)
            before = store_state(profile.settings_path)
            for args in (["--list"], ["--export", os.path.join(profile.root, "out.txt")]):
                with self.subTest(kind=kind, command=args[0]):
                    done = self.command(profile, *args, bus=bus, wrapper=wrapper)
                    self.assertEqual((done.returncode, done.stdout), (1, ""), done.stderr)
                    self.assertTrue(done.stderr.startswith("notavo: ") and done.stderr.count("\n") == 1, done.stderr)
                    self.assertIn(profile.settings_path, done.stderr)
                    self.assertFalse(os.path.lexists(os.path.join(profile.root, "out.txt")), "an export was written")
                    self.assertEqual(sorted(os.listdir(folder)), ["Notavo.conf"], "a file was made or moved")
                    self.assertEqual(store_state(profile.settings_path), before, "the store changed")

    def test_files_the_store_writes_keep_the_settings_files_mode(self):
        umask = os.umask(0o022)
        self.addCleanup(os.umask, umask)

        def mode(path):
            return stat.S_IMODE(os.stat(path).st_mode)

        # The list may be private: a new settings file is the user's alone.
        profile = self.profile()
        bus = self.session_bus(profile)
        self.assertEqual(self.command(profile, "--add", "een", bus=bus).returncode, 0)
        self.assertEqual(mode(profile.settings_path), 0o600, "the file --add made")
        profile = self.profile()
        note = self.start_note(profile)
        note.window()
        h.poll(lambda: profile.value("State", "Window") == "0", 5, message="the note storing its state")
        self.assertEqual(mode(profile.settings_path), 0o600, "the file the note made")
        note.stop()

        # The copy of the list an import replaces is as private as the list.
        for kept in (0o600, 0o640):
            with self.subTest(mode=oct(kept)):
                profile = self.profile()
                profile.write_settings({"Messages": OLD})
                os.chmod(profile.settings_path, kept)
                source = os.path.join(profile.root, "in.txt")
                with open(source, "w") as f:
                    f.write("nieuw\n")
                done = self.command(profile, "--import", source, "--yes", bus=bus)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertEqual(self.command(profile, "--list", bus=bus).stdout, "nieuw\n")
                self.assertEqual(mode(profile.settings_path), kept, "the settings file")
                self.assertEqual(mode(profile.settings_path + ".bak"), kept, "Notavo.conf.bak")
                self.assertEqual(glob.glob(profile.settings_path + ".corrupt-*"), [])


if __name__ == "__main__":
    h.main()
