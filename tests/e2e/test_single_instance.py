"""A second copy of the note is refused while the first runs on; nothing
another user leaves behind keeps the note from starting."""

import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

import harness as h

# An unprivileged user of its own, made on first use (as root, in CI).
TEST_USER = "notavo-e2e"


def test_user(test):
    """The name of an unprivileged user to run the note as, made when missing;
    skips the test when not running as root."""
    if os.geteuid() != 0:
        test.skipTest("running the note as another user needs root")
    try:
        h.pwd.getpwnam(TEST_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", TEST_USER],
                       check=True, timeout=30)
    return TEST_USER


def chown(path, user):
    entry = h.pwd.getpwnam(user)
    os.chown(path, entry.pw_uid, entry.pw_gid, follow_symlinks=False)


class SingleInstanceTest(h.E2ETestCase):

    def test_second_copy_shows_a_box_exits_and_writes_nothing(self):
        profile = self.profile()
        first = self.start_note(profile)
        window = first.window()
        h.poll(lambda: profile.value("State", "Window") == "0", 5, message="the first copy storing its state")
        place = first.geometry()
        before = profile.snapshot()
        self.assertIn("Notavo/Notavo.conf", before)

        second = self.start_note(profile)
        self.expect_second_copy_refused(second)

        self.assertEqual(profile.snapshot(), before, "the second copy changed the settings or the autostart entry")
        self.assertTrue(first.running(), "the first copy ended")
        self.assertTrue(self.desktop.is_viewable(window), "the first copy's window is gone")
        self.assertEqual(first.geometry(), place, "the first copy's window moved")

    def test_copy_after_the_first_has_ended_starts_normally(self):
        profile = self.profile()
        first = self.start_note(profile)
        first.window()
        first.stop()
        second = self.start_note(profile)
        # A lock left by the ended copy must not keep the note from starting.
        self.assertEqual(second.geometry().w, h.WINDOW_W)

    def test_two_sessions_with_their_own_runtime_folders_get_one_note(self):
        # One user, one settings file, two sessions (a desktop login and an
        # ssh -X, say), each with a runtime folder of its own.
        profile = self.profile()
        other_session = self.profile()
        other_session.home, other_session.config = profile.home, profile.config
        self.assertNotEqual(other_session.runtime, profile.runtime)

        first = self.start_note(profile)
        window = first.window()
        second = self.start_note(other_session)
        self.expect_second_copy_refused(second)
        self.assertTrue(first.running(), "the first copy ended")
        self.assertTrue(self.desktop.is_viewable(window), "the first copy's window is gone")


# Another user's leftovers: where they lie (the shared temporary folder, or the
# place of the note's own lock), and what they are. The note runs as a user of
# its own; "nobody" owns every planted thing.
PLANTED = {
    # With no usable runtime folder, the shared temporary folder is the only
    # place every session of a user has in common: the first user there wins it.
    "no runtime folder, FIFO at the shared lock name": ("", "tmp", "notavo.lock", "fifo"),
    "no runtime folder, a running copy's lock at the shared name": ("", "tmp", "notavo.lock", "lock"),
    "runtime folder of another user, FIFO at the shared lock name": ("nobody", "tmp", "notavo.lock", "fifo"),
    "FIFO at the note's lock": ("own", "settings", "Notavo.conf.instance", "fifo"),
    "folder at the note's lock": ("own", "settings", "Notavo.conf.instance", "folder"),
    "another user's file at the note's lock": ("own", "settings", "Notavo.conf.instance", "lock"),
    "symlink to /dev/zero at the note's lock": ("own", "settings", "Notavo.conf.instance", "zero"),
}


class PlantedLockTest(h.E2ETestCase):

    def user_profile(self, user, runtime):
        """A profile that user owns, under a folder that user can reach, with a
        world-writable sticky folder standing in for /tmp. runtime: "" for none,
        "own" for a private one, "nobody" for one that user does not own."""
        base = tempfile.mkdtemp(prefix="notavo-e2e-user.")
        self.addCleanup(shutil.rmtree, base, True)
        os.chmod(base, 0o755)
        profile = self.profile()
        profile.root = base
        profile.home, profile.config = os.path.join(base, "home"), os.path.join(base, "config")
        profile.shared_tmp = os.path.join(base, "tmp")
        for folder in (profile.home, profile.config, os.path.join(profile.config, "Notavo")):
            os.makedirs(folder)
            chown(folder, user)
        os.makedirs(profile.shared_tmp)
        os.chmod(profile.shared_tmp, 0o1777)
        profile.runtime = ""
        if runtime:
            profile.runtime = os.path.join(base, "runtime")
            os.makedirs(profile.runtime)
            os.chmod(profile.runtime, 0o700)
            chown(profile.runtime, user if runtime == "own" else "nobody")
        return profile

    def plant(self, path, kind):
        if kind == "fifo":
            os.mkfifo(path, 0o666)
        elif kind == "folder":
            os.mkdir(path, 0o777)
        elif kind == "zero":
            os.symlink("/dev/zero", path)
        else:
            # As a lock file of a copy that runs: this process's id.
            with open(path, "w") as f:
                f.write("%d\nnotavo\n%s\n" % (os.getpid(), socket.gethostname()))
            os.chmod(path, 0o644)
        chown(path, "nobody")

    def test_nothing_another_user_leaves_stops_the_note(self):
        user = test_user(self)
        for name, (runtime, where, lock_name, kind) in PLANTED.items():
            with self.subTest(name):
                profile = self.user_profile(user, runtime)
                if where == "tmp":
                    # What another user made first in the shared folder: the
                    # fallback runtime folder and the lock name in it.
                    fallback = os.path.join(profile.shared_tmp, "runtime-" + user)
                    os.makedirs(fallback, 0o700)
                    chown(fallback, "nobody")
                    self.plant(os.path.join(profile.shared_tmp, lock_name), kind)
                else:
                    self.plant(os.path.join(profile.config, "Notavo", lock_name), kind)

                note = self.start_note(profile, user=user, TMPDIR=profile.shared_tmp)
                # A hang bound: the note shows in well under a second.
                note.window(timeout=10)
                self.assertEqual(note.geometry().w, h.NOTE_W, "a box showed in place of the note")

                # The lock the note took still keeps a second copy out.
                second = self.start_note(profile, user=user, TMPDIR=profile.shared_tmp)
                h.poll(lambda: second.windows() or not second.running(), 15, message="the second copy's box")
                time.sleep(0.3)
                shown = [self.desktop.geometry(w) for w in second.windows()]
                self.assertEqual(len(shown), 1, "the second copy shows %d windows" % len(shown))
                self.assertNotEqual((shown[0].w, shown[0].h), (h.NOTE_W, h.NOTE_H), "the second copy shows a note")
                second.stop()
                note.stop()


if __name__ == "__main__":
    h.main()
