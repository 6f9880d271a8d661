"""Start-up of the note: its picture, its place, the stored state and the
credit picture of a first start."""

import time

import harness as h
import checks


def wait_for_sheet(test, note, picture, timeout=5):
    """Waits until the note shows its picture around the controls; returns
    the screenshot and the window's place."""
    state = {}

    def painted():
        shot, geometry = note.shot()
        points = checks.sheet_points(geometry, h.outline())
        wrong = checks.mismatches(shot, geometry, points, picture.pixel)
        state.update(shot=shot, geometry=geometry, points=points, wrong=wrong)
        return len(points) >= 200 and len(wrong) <= len(points) // 100

    try:
        h.poll(painted, timeout, interval=0.05, message="the note picture on screen")
    except h.Timeout:
        test.fail("the note does not show assets/note.png: %d of %d sample points differ: %s"
                  % (len(state["wrong"]), len(state["points"]), checks.describe(state["wrong"])))
    return state["shot"], state["geometry"]


class StartupTest(h.E2ETestCase):

    def test_window_shows_the_note_picture(self):
        picture = h.note_picture(self)
        note = self.start_note()
        note.window()
        shot, geometry = wait_for_sheet(self, note, picture)
        # The sheet's own yellow must be among the points, not only white.
        yellow = [p for p in checks.sheet_points(geometry, h.outline())
                  if h.close(picture.pixel(*p), (255, 253, 80), 4)]
        self.assertGreater(len(yellow), 100, "too few points of the yellow sheet on screen")

    def test_first_start_places_the_note_top_right_and_stores_its_state(self):
        profile = self.profile()
        note = self.start_note(profile)
        note.window()
        g = note.wait_geometry((h.SCREEN_W - h.WINDOW_W, h.TOP_LIMIT))
        self.assertEqual((g.w, g.h), (h.WINDOW_W, h.WINDOW_H), "the window is not the picture's size below its top rows")
        self.assertEqual(g.right, h.SCREEN_W, "the window's right edge is not on the screen's right edge")
        self.assertEqual(g.y, h.TOP_LIMIT, "the window's top is not on the screen's top")
        # The sheet's top edge on the screen's top row, no gap above it.
        picture = h.note_picture(self)
        shot = self.desktop.screenshot()
        for x in (60, 120, 200):
            self.assertEqual(h.on_screen(g, x, h.PICTURE_TOP)[1], 0)
            self.assertTrue(h.close(h.window_pixel(shot, g, x, h.PICTURE_TOP), picture.pixel(x, h.PICTURE_TOP)),
                            "the screen's top row at x=%d does not show the sheet's top edge" % x)

        def stored():
            stored.last = {k: profile.value("State", k) for k in ("MessageIndex", "Window")}
            return stored.last == {"MessageIndex": "1", "Window": "0"}
        h.poll(stored, 5, message='"MessageIndex" 1 and "Window" 0 in the store')
        self.assertIsNone(profile.value("Messages", "Count"), 'the welcome message must not store a "Count"')
        self.assertTrue(note.running())

    def test_first_start_shows_the_count_line_then_the_credit_picture_goes(self):
        picture = h.note_picture(self)
        note = self.start_note()
        note.window()
        shown = time.monotonic()
        shot, geometry = wait_for_sheet(self, note, picture)

        # The count line replaces the design text "Title": one centred line,
        # much wider than that word.
        rect = h.CONTROLS["labMessageCount"]
        # Its last column's lowest pixel lies under the up arrow's border.
        box = checks.ink_box(shot, geometry, (rect[0], rect[1], rect[2] - 1, rect[3]), picture)
        self.assertIsNotNone(box, "no count line is drawn")
        x0, y0, x1, y1, _ = box
        self.assertAlmostEqual((x0 + x1) / 2, rect[0] + rect[2] / 2, delta=4, msg="the count line is not centred")
        self.assertGreater(x1 - x0, 90, "the count line is too short for (1 van de 1 berichten)")
        self.assertLess(y1 - y0, rect[3], "the count line is more than one line")

        # The credit picture covers the message area from the first showing
        # and goes about 3 seconds after start-up.
        area = checks.screen_rect(geometry, h.MESSAGE_AREA)
        covered = shot.crop(*area)

        def gone():
            now = self.desktop.screenshot().crop(*area)
            gone.last = round(checks.region_change(covered, now), 3)
            return gone.last > 0.05
        gone.last = None
        h.poll(gone, 8, interval=0.05, message="the credit picture going")
        after = time.monotonic() - shown
        self.assertGreaterEqual(after, 2.5, "the credit picture went too early")
        self.assertLessEqual(after, 5.0, "the credit picture stayed too long")

        # What shows now is the sheet with the welcome message on it, and it stays.
        time.sleep(0.3)
        shot = self.desktop.screenshot()
        self.assertGreater(checks.region_change(covered, shot.crop(*area)), 0.05, "the credit picture came back")
        x, y, w, hgt = h.MESSAGE_AREA
        points = [(px, py) for py in range(y, y + hgt, 3) for px in range(x, x + w, 3)]
        wrong = checks.mismatches(shot, geometry, points, picture.pixel)
        self.assertLess(len(wrong), len(points) * 0.4, "the message area does not show the sheet: "
                        + checks.describe(wrong))
        box = checks.ink_box(shot, geometry, h.MESSAGE_AREA, picture)
        self.assertIsNotNone(box, "no message is drawn after the credit picture")
        x0, y0, x1, y1, _ = box
        self.assertAlmostEqual((x0 + x1) / 2, x + w / 2, delta=6, msg="the message is not centred")
        self.assertGreater(y1 - y0, 25, "the welcome message should wrap to two lines")


if __name__ == "__main__":
    h.main()
