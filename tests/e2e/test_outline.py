"""The note's outline: the desktop shows through everything outside the
sheet, the pointer passes through there, and the sheet shows inside."""

import harness as h
import checks

# Client points inside the window but outside the sheet: left of its top-left
# corner, beyond the curled top-right corner, below its bottom edge.
CORNERS = {"top-left corner": (2, 40), "top-right corner": (310, 50), "bottom edge": (100, 198)}


class OutlineTest(h.E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.corners = h.outline()

    def setUp(self):
        super().setUp()
        if not self.corners:
            self.skipTest("no menuskin.dat in the program's folder: the note has no outline to check")

    def start_on_screen(self):
        """Starts the note and moves it where all of it is on the screen."""
        note = self.start_note()
        self.desktop.xdotool("windowmove", note.window(), 300, 200)
        g = note.wait_geometry((300, 200))
        self.assertEqual(g[:2], (300, 200), "the note did not move on screen")
        return note

    def test_desktop_shows_outside_the_sheet(self):
        note = self.start_on_screen()
        geometry = note.geometry()
        points = checks.hole_points(geometry, self.corners)
        self.assertGreater(len(points), 20, "menuskin.dat leaves almost nothing of the picture outside")

        def shows_desktop():
            shot = self.desktop.screenshot()
            shows_desktop.last = checks.mismatches(shot, geometry, points, lambda x, y: h.ROOT_COLOUR, 4)
            return not shows_desktop.last
        shows_desktop.last = []
        try:
            h.poll(shows_desktop, 5, message="the desktop outside the sheet")
        except h.Timeout:
            self.fail("the note covers the desktop outside its outline at %d of %d points: %s"
                      % (len(shows_desktop.last), len(points), checks.describe(shows_desktop.last)))

        shot = self.desktop.screenshot()
        for name, (x, y) in CORNERS.items():
            with self.subTest(name):
                self.assertFalse(h.inside(self.corners, x, y), "menuskin.dat covers the %s" % name)
                self.assertTrue(h.close(h.window_pixel(shot, geometry, x, y), h.ROOT_COLOUR, 4),
                                "the %s shows %s, not the desktop" % (name, h.window_pixel(shot, geometry, x, y)))

    def test_sheet_shows_inside_the_outline(self):
        picture = h.note_picture(self)
        note = self.start_on_screen()
        geometry = note.geometry()
        points = checks.sheet_points(geometry, self.corners)

        def painted():
            shot = self.desktop.screenshot()
            painted.last = checks.mismatches(shot, geometry, points, picture.pixel)
            return len(painted.last) <= len(points) // 100
        painted.last = []
        try:
            h.poll(painted, 5, message="the sheet inside the outline")
        except h.Timeout:
            self.fail("the sheet differs from assets/note.png at %d of %d points: %s"
                      % (len(painted.last), len(points), checks.describe(painted.last)))

    def test_pointer_over_a_hole_reaches_the_desktop(self):
        note = self.start_on_screen()
        geometry = note.geometry()
        root = self.desktop.root_window()
        for name, (x, y) in CORNERS.items():
            with self.subTest(name):
                self.desktop.pointer_to(*h.on_screen(geometry, x, y))
                self.assertEqual(self.desktop.pointer()[2], root, "the pointer over the %s is not over the desktop" % name)
        # Inside the sheet, clear of the controls, the note takes the pointer.
        sheet = checks.sheet_points(geometry, self.corners)
        x, y = sheet[len(sheet) // 2]
        self.desktop.pointer_to(*h.on_screen(geometry, x, y))
        self.assertNotEqual(self.desktop.pointer()[2], root, "the pointer over the sheet at (%d, %d) is not over the note" % (x, y))


if __name__ == "__main__":
    h.main()
