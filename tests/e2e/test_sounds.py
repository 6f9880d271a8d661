"""Started from another folder (a terminal in the home folder), the note
still finds its sounds: beside the program when the current folder has none."""

import ctypes
import os
import struct
import time
import unittest

import harness as h

HELP_CENTRE = (286, 63)  # the question mark; its sound is xSelect1.wav
PLAIN = (250, 100)
IN_OPEN = 0x20


class FolderWatch:
    """The files opened in a folder, as the kernel reports them (inotify)."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, os.fsencode(folder), IN_OPEN) < 0:
            raise OSError(ctypes.get_errno(), "inotify on %s" % folder)
        self.opened = []

    def read(self):
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return self.opened
        at = 0
        while at + 16 <= len(data):
            _, mask, _, size = struct.unpack_from("iIII", data, at)
            name = data[at + 16:at + 16 + size].rstrip(b"\0").decode(errors="replace")
            if mask & IN_OPEN and name:
                self.opened.append(name)
            at += 16 + size
        return self.opened

    def close(self):
        os.close(self.fd)


class NoteStartedElsewhere(h.Note):
    """The note started with the home folder as its current folder."""

    def __init__(self, desktop, profile):
        self.desktop, self.profile = desktop, profile
        program = os.path.join(h.PROGRAM_DIR, "notavo")
        if not os.access(program, os.X_OK):
            raise unittest.SkipTest("no notavo program in %s" % h.PROGRAM_DIR)
        self.log = os.path.join(profile.root, "notavo-home.log")
        self.started = time.monotonic()
        self.proc = h.spawn([program], env=profile.env(self.desktop), cwd=profile.home, log=self.log)
        self._window = None


class SoundsTest(h.E2ETestCase):

    def test_hovering_a_spot_opens_its_sound_beside_the_program(self):
        profile = self.profile()
        self.assertEqual(os.listdir(profile.home), [], "the home folder is not empty")
        note = NoteStartedElsewhere(self.desktop, profile)
        self._notes.append(note)
        note.window()
        note.settled_geometry()

        watch = FolderWatch(h.PROGRAM_DIR)
        self.addCleanup(watch.close)
        self.desktop.pointer_to(*note.to_screen(*PLAIN))
        x, y = note.to_screen(*HELP_CENTRE)
        px, py, _ = self.desktop.pointer()
        self.desktop.glide(x - px, y - py, steps=8)
        h.poll(lambda: "xSelect1.wav" in watch.read(), 5, message="xSelect1.wav opened in the program's folder")


if __name__ == "__main__":
    h.main()
