"""A second copy of the note is refused while the first runs on."""

import time

import harness as h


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

        def box():
            if not second.running():
                raise AssertionError("the second copy ended (status %s) without showing a box:\n%s"
                                     % (second.proc.returncode, second.output()))
            return second.windows()
        windows = h.poll(box, 15, message="a box of the second copy")
        # Give a note window, were one wrongly coming, the time to show too.
        time.sleep(0.3)
        windows = second.windows()
        self.assertEqual(len(windows), 1, "the second copy shows more than its box: %r" % windows)
        shown = self.desktop.geometry(windows[0])
        self.assertNotEqual((shown.w, shown.h), (h.WINDOW_W, h.WINDOW_H), "the second copy shows a note")

        # Answer the box as a user would: it has the focus, Return presses OK.
        self.desktop.xdotool("windowactivate", windows[0])
        h.poll(lambda: self.desktop.xdotool("getactivewindow", check=False).strip() == str(windows[0]), 5,
               message="the box taking the focus")
        self.desktop.key("Return")
        self.assertEqual(second.wait_exit(10), 0, "the second copy's exit status")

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


if __name__ == "__main__":
    h.main()
