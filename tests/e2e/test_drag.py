"""Dragging the note by its message, and the screen edges that hold it."""

import os
import time

import harness as h

START = (h.SCREEN_W - h.WINDOW_W, h.TOP_LIMIT)
# Where the hand takes the note: the middle of the message area.
GRIP = (h.MESSAGE_AREA[0] + h.MESSAGE_AREA[2] // 2, h.MESSAGE_AREA[1] + h.MESSAGE_AREA[3] // 2)
# The count line, a handle that never hides.
COUNT_LINE = (h.CONTROLS["labMessageCount"][0] + h.CONTROLS["labMessageCount"][2] // 2,
              h.CONTROLS["labMessageCount"][1] + h.CONTROLS["labMessageCount"][3] // 2)


class DragTest(h.E2ETestCase):

    def grab(self, grip=GRIP):
        """Starts the note, waits for it at the top-right corner, presses the
        left button on grip (the message) and nudges it down until it follows.

        The note takes the pointer's place when it handles the press; a move
        before that is not a drag. Returns the note and its place once it
        follows: the tests measure from there."""
        note = self.start_note()
        note.window()
        self.assertEqual(note.wait_geometry(START)[:2], START, "the note did not start at the top-right corner")
        self.desktop.pointer_to(*note.to_screen(*grip))
        self.desktop.press(1)
        for _ in range(5):
            before = note.geometry()
            self.desktop.glide(0, 5, steps=1)
            moved = note.wait_geometry((before.x, before.y + 5), timeout=1)
            if moved[:2] == (before.x, before.y + 5):
                return note, moved[:2]
        self.fail("the note does not follow a press and move on its message")

    def assertPlace(self, note, expected, what):
        place = note.settled_geometry()[:2]
        self.assertEqual(place, expected, what)

    def grip_offset(self, note):
        x, y, _ = self.desktop.pointer()
        g = note.geometry()
        return x - g.x, y - g.y

    def test_note_follows_the_pointer_until_the_release(self):
        note, (x, y) = self.grab(COUNT_LINE)
        grip = self.grip_offset(note)
        self.desktop.glide(-200, 150)
        self.assertPlace(note, (x - 200, y + 150), "the note does not follow the pointer")
        self.assertEqual(self.grip_offset(note), grip, "the note slipped under the pointer")
        self.desktop.glide(-60, 40)
        self.assertPlace(note, (x - 260, y + 190), "the note does not keep following")

        self.desktop.release(1)
        # The release must reach the note before the pointer moves on.
        note.settled_geometry()
        self.desktop.glide(80, 50)
        self.assertPlace(note, (x - 260, y + 190), "the note moves on after the release")

    def test_under_load_the_note_follows_every_step(self):
        # Busy processes, more than the machine has cores, slow the window
        # system's reports of the note's place, which then arrive late.
        busy = [h.spawn(["python3", "-c", "while 1: pass"], env=h.clean_env())
                for _ in range(2 * (os.cpu_count() or 2))]
        try:
            note, (x, y) = self.grab(COUNT_LINE)
            grip = self.grip_offset(note)
            steps = [(-23, 17)] * 12 + [(31, -9)] * 6 + [(-7, 29)] * 6
            for number, (dx, dy) in enumerate(steps, 1):
                before = (x, y)
                x, y = x + dx, y + dy
                self.desktop.glide(dx, dy, steps=3, pause=0.005)
                seen = []

                def arrived():
                    seen.append(note.geometry()[:2])
                    return seen[-1] == (x, y)

                try:
                    h.poll(arrived, timeout=10, interval=0.01)
                except h.Timeout:
                    self.fail("step %d: the note did not reach %s; seen %s" % (number, (x, y), seen[-5:]))
                # On its way the note only ever lies between where it was and
                # where the pointer took it.
                for px, py in seen:
                    self.assertTrue(min(before[0], x) <= px <= max(before[0], x)
                                    and min(before[1], y) <= py <= max(before[1], y),
                                    "step %d: the note jumped to %s on its way from %s to %s"
                                    % (number, (px, py), before, (x, y)))
                self.assertEqual(self.grip_offset(note), grip, "step %d: the note slipped under the pointer" % number)
            self.desktop.release(1)
        finally:
            for proc in busy:
                h.stop(proc, grace=0.5)

    def test_left_edge_holds_the_note_and_it_shifts_under_the_pointer(self):
        note, (x, y) = self.grab()
        grip = self.grip_offset(note)
        self.desktop.glide(-200, 150)
        self.assertPlace(note, (x - 200, y + 150), "the note does not follow the pointer")
        # 600 pixels further left would put the window's left at -96.
        self.desktop.glide(-600, 0)
        self.assertPlace(note, (0, y + 150), "the screen's left edge does not hold the note")
        # Back by 100: the note follows at once, from the edge.
        self.desktop.glide(100, 0)
        self.assertPlace(note, (100, y + 150), "the note does not follow the pointer back from the edge")
        self.assertEqual(self.grip_offset(note), (grip[0] - (600 - (x - 200)), grip[1]),
                         "the note did not shift under the pointer by what the edge held back")
        self.desktop.release(1)

    def test_drag_up_stops_with_the_sheet_on_the_screen_top(self):
        note, (x, y) = self.grab()
        self.desktop.glide(-100, 300)
        self.assertPlace(note, (x - 100, y + 300), "the note does not follow the pointer down")
        self.desktop.glide(0, -350)
        self.assertPlace(note, (x - 100, h.TOP_LIMIT), "the sheet's top is not held on the screen's top")
        self.desktop.release(1)

    def test_right_and_bottom_edges_hold_the_whole_window(self):
        note, (x, y) = self.grab()
        self.desktop.glide(100, 0)
        self.assertPlace(note, (h.SCREEN_W - h.WINDOW_W, y), "a drag to the right moved the note off the screen")
        self.desktop.glide(0, 700)
        self.assertPlace(note, (h.SCREEN_W - h.WINDOW_W, h.SCREEN_H - h.WINDOW_H),
                         "the window's bottom edge is not held on the screen's edge")
        self.desktop.release(1)

    def test_release_ends_a_drag_begun_on_the_credit_picture(self):
        # A hand that takes the note right after start-up presses on the
        # credit picture, which goes while the note is still held.
        note, (x, y) = self.grab()
        shown = note.started
        while time.monotonic() - shown < 4.5:
            self.desktop.glide(-4, 4, steps=2, pause=0.05)
        self.desktop.release(1)
        held = note.settled_geometry()[:2]
        self.desktop.glide(60, 40)
        self.assertPlace(note, held, "the note still follows the pointer after the release")


if __name__ == "__main__":
    h.main()
