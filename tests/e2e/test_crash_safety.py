"""A note killed at any moment leaves a whole settings file and no lock in
the way of the next start."""

import configparser
import os
import signal
import subprocess
import time

import harness as h

OLD = {"Count": "2", "1": "oude een", "2": "oude twee"}
NEW = {"Count": "3", "1": "oude een", "2": "oude twee", "3": "nieuw drie"}

# Seconds between the click on OK and kill -9.
DELAYS = (0.0, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.3)

# The editor's buttons in its client area (pixels), centre points.
EDITOR_ADD = (176 + 36, 176 + 12)
EDITOR_OK = (176 + 36, 224 + 12)


def messages(profile):
    parser = profile.settings()
    return dict(parser.items("Messages")) if parser.has_section("Messages") else {}


class CrashSafetyTest(h.E2ETestCase):

    def click(self, window, point):
        g = self.desktop.geometry(window)
        self.desktop.pointer_to(g.x + point[0], g.y + point[1])
        self.desktop.press()
        self.desktop.release()

    def only_window(self, name, timeout=10):
        def found():
            ids = self.desktop.search("--onlyvisible", "--name", "^%s$" % name)
            return ids[0] if len(ids) == 1 else None
        return h.poll(found, timeout, message="the window %r" % name)

    def gone(self, window, timeout=10):
        h.poll(lambda: not self.desktop.is_viewable(window), timeout, message="window %s closing" % window)

    def test_kill_right_after_ok_leaves_the_old_or_the_new_list(self):
        outcomes = []
        for delay in DELAYS:
            with self.subTest(delay=delay):
                profile = self.profile()
                profile.write_settings({"Messages": OLD, "State": {"MessageIndex": "1", "Window": "0"}})
                note = self.start_note(profile)
                note.window()

                x, y, w, hgt = h.CONTROLS["btnEdit"]
                sx, sy = note.to_screen(x + w // 2, y + hgt // 2)
                self.desktop.pointer_to(sx, sy)
                self.desktop.press()
                self.desktop.release()
                editor = self.only_window("Current Messages")

                self.click(editor, EDITOR_ADD)
                box = self.only_window("Ruvelin's Notavo")
                self.desktop.type(NEW["3"])
                self.desktop.key("Return")
                self.gone(box)

                self.click(editor, EDITOR_OK)
                time.sleep(delay)
                os.kill(note.pid, signal.SIGKILL)
                note.wait_exit(10)

                stored = messages(profile)
                self.assertIn(stored, (OLD, NEW), "a killed note left a list that is neither the old nor the new")
                outcomes.append((delay, "new" if stored == NEW else "old"))
                # Besides the file only its backup and the two locks may be
                # left, never a half-written temporary file; the backup is the
                # list before OK.
                left = set(os.listdir(os.path.dirname(profile.settings_path))) - {
                    "Notavo.conf", "Notavo.conf.bak", "Notavo.conf.instance", "Notavo.conf.writer"}
                self.assertEqual(left, set(), "files left beside the settings")
                if stored == NEW:
                    backup = configparser.ConfigParser(interpolation=None)
                    backup.optionxform = str
                    backup.read(profile.settings_path + ".bak", encoding="utf-8")
                    self.assertEqual(dict(backup.items("Messages")), OLD, "the backup is not the list before OK")
                note.stop()
        print("delay after OK -> list on disk: %s" % ", ".join("%g s %s" % o for o in outcomes))

    def test_settings_lock_of_a_killed_write_does_not_stop_the_next_one(self):
        profile = self.profile()
        profile.write_settings({"Messages": OLD, "State": {"MessageIndex": "2", "Window": "0"}})
        # What a kill in the middle of a write leaves: a lock held by a
        # process that is gone.
        dead = subprocess.Popen(["true"])
        dead.wait()
        with open(profile.settings_path + ".lock", "w") as f:
            f.write("%d\nnotavo\n%s\n" % (dead.pid, os.uname().nodename))
        note = self.start_note(profile)
        note.window()
        # Up the list: the note stores the new index.
        x, y, w, hgt = h.CONTROLS["btnMoveUp"]
        self.desktop.pointer_to(*note.to_screen(x + w // 2, y + hgt // 2))
        self.desktop.press()
        self.desktop.release()
        h.poll(lambda: profile.value("State", "MessageIndex") == "1", 10, message="MessageIndex written as 1")
        self.assertEqual(messages(profile), OLD)

    def test_lock_of_a_killed_copy_does_not_keep_the_next_one_out(self):
        profile = self.profile()
        first = self.start_note(profile)
        first.window()
        os.kill(first.pid, signal.SIGKILL)
        first.wait_exit(10)

        second = self.start_note(profile)
        second.window(timeout=10)
        time.sleep(0.5)
        # The note, not the "already running" box, and it stays.
        shown = [self.desktop.geometry(w)[2:] for w in
                 self.desktop.search("--all", "--onlyvisible", "--pid", str(second.pid), "--name", "^Notavo$")]
        self.assertEqual(shown, [(h.WINDOW_W, h.WINDOW_H)], "the second copy's windows")
        self.assertTrue(second.running(), "the second copy ended")


if __name__ == "__main__":
    h.main()
