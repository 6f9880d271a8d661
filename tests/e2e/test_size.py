"""The note's size: Ctrl + wheel over the note, and --size from the command line."""

import os

import harness as h
from test_remote import BusHelpers

START = (h.SCREEN_W - h.WINDOW_W, h.TOP_LIMIT)
# The middle of the message area: plain paper, no painted button.
GRIP = (h.MESSAGE_AREA[0] + h.MESSAGE_AREA[2] // 2, h.MESSAGE_AREA[1] + h.MESSAGE_AREA[3] // 2)


def sized(value, percent):
    return int(value * percent / 100 + 0.5)


class OutlineCheck:

    def assertShowsOutlineAt(self, note, percent):
        """The screen shows the note's paper inside its outline at that size
        and the desktop outside it (points away from the edge only)."""
        corners = h.outline()
        g = note.settled_geometry()
        shot = self.desktop.screenshot()
        above = sized(h.PICTURE_TOP, percent)
        checked = 0
        for wy in range(0, g.h, 7):
            for wx in range(0, g.w, 7):
                # The window point as a point of the natural picture.
                px, py = wx * 100 / percent, (wy + above) * 100 / percent
                if h.edge_distance(corners, px, py) < 3:
                    continue
                pixel = shot.pixel(g.x + wx, g.y + wy)
                desktop = h.close(pixel, h.ROOT_COLOUR)
                self.assertEqual(desktop, not h.inside(corners, px, py),
                                 "at %d,%d of the %d %% note: %s" % (wx, wy, percent, pixel))
                checked += 1
        self.assertGreater(checked, 500)


class SizeTest(OutlineCheck, h.E2ETestCase):

    def test_ctrl_wheel_grows_the_note_and_keeps_its_top_right_corner(self):
        profile = self.profile()
        note = self.start_note(profile)
        note.window()
        start = note.wait_geometry(START)
        self.assertEqual(start[:2], START, "the note did not start at the top-right corner")
        # Away from the screen's edges first, which would hold the note anyway.
        self.desktop.pointer_to(*note.to_screen(*GRIP))
        self.desktop.press(1)
        self.desktop.glide(-300, 200)
        self.desktop.release(1)
        start = note.settled_geometry()
        self.assertEqual(start[:2], (START[0] - 300, START[1] + 200), "the note did not follow the drag")
        self.desktop.xdotool("keydown", "ctrl", "click", "4", "keyup", "ctrl")
        grown = note.wait_geometry((start.right - sized(h.WINDOW_W, 125), start.y, sized(h.WINDOW_W, 125)))
        self.assertEqual((grown.right, grown.y, grown.w), (start.right, start.y, sized(h.WINDOW_W, 125)),
                         "Ctrl + wheel did not grow the note at its top-right corner")
        h.poll(lambda: profile.value("State", "Size") == "125", 5, message='"Size" 125 in the store')
        self.assertShowsOutlineAt(note, 125)
        # Without Ctrl the wheel leaves the size alone.
        self.desktop.xdotool("click", "5")
        self.assertEqual(note.settled_geometry().w, sized(h.WINDOW_W, 125))

    def test_size_from_the_command_line_is_kept_for_the_next_start(self):
        profile = self.profile()
        refused = self.command(profile, "--size", "33")
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn("--size", refused.stderr + refused.stdout)
        self.assertIsNone(profile.value("State", "Size"))

        done = self.command(profile, "--size", "200")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(profile.value("State", "Size"), "200")
        for percent in (200, 75):
            if percent != 200:
                self.assertEqual(self.command(profile, "--size", str(percent)).returncode, 0)
            note = self.start_note(profile)
            note.window()
            w, hgt = sized(h.WINDOW_W, percent), sized(h.NOTE_H, percent) - sized(h.PICTURE_TOP, percent)
            expected = (h.SCREEN_W - w, 0, w, hgt)
            self.assertEqual(tuple(note.wait_geometry(expected)), expected, "the note did not start at %d %%" % percent)
            self.assertShowsOutlineAt(note, percent)
            if os.environ.get("NOTAVO_SIZE_SHOTS"):
                self.desktop.save_screenshot("note-%d" % percent, os.environ["NOTAVO_SIZE_SHOTS"])
            note.stop()


class RunningNoteSizeTest(OutlineCheck, BusHelpers, h.E2ETestCase):

    def expect_size(self, note, percent):
        w, hgt = sized(h.WINDOW_W, percent), sized(h.NOTE_H, percent) - sized(h.PICTURE_TOP, percent)
        expected = (h.SCREEN_W - w, 0, w, hgt)
        self.assertEqual(tuple(note.wait_geometry(expected)), expected, "the note is not at %d %%" % percent)

    def test_a_running_note_changes_at_once_and_keeps_the_size(self):
        profile = self.profile()
        bus = self.session_bus(profile)
        note = self.start_on_bus(profile, bus)
        self.assertEqual(note.wait_geometry(START)[:2], START)

        done = self.command(profile, "--size", "200", bus=bus)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.expect_size(note, 200)
        h.poll(lambda: profile.value("State", "Size") == "200", 5, message='"Size" 200 in the store')

        status, _, err = self.call(profile, bus, "SetSize", "33", check=False)
        self.assertNotEqual(status, 0)
        self.assertIn("InvalidArgs", err)
        self.call(profile, bus, "SetSize", "150")
        self.expect_size(note, 150)
        h.poll(lambda: profile.value("State", "Size") == "150", 5, message='"Size" 150 in the store')

        note.stop()
        again = self.start_on_bus(profile, bus)
        self.expect_size(again, 150)
        self.assertShowsOutlineAt(again, 150)


if __name__ == "__main__":
    h.main()
