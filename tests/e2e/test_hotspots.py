"""The painted buttons on the note's curled corner: the highlight that follows
the pointer, and the cross that puts the note away in the tray."""

import os

import harness as h
import checks

# Where each highlight is painted and the picture it shows.
HELP = (275, 52, "maxmover.png")
CLOSE = (296, 72, "closemover.png")
HELP_CENTRE = (286, 63)
CLOSE_CENTRE = (302, 82)
# A plain part of the sheet near the corner, clear of buttons and controls.
PLAIN = (250, 100)


def highlight(test, spot):
    """The highlight picture of a spot and the client points of it that the
    note shows: well inside the outline."""
    x, y, name = spot
    path = os.path.join(h.SOURCE_DIR, "assets", name)
    if not os.path.exists(path):
        test.skipTest("assets/%s is not in the source tree yet" % name)
    picture = h.Image.load(path)
    corners = h.outline()
    points = [(x + px, y + py) for py in range(picture.height) for px in range(picture.width)
              if not corners or (h.inside(corners, x + px, y + py) and h.edge_distance(corners, x + px, y + py) >= 1.5)]
    return picture, points


class HotSpotsTest(h.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.sheet = h.note_picture(self)

    def start(self, profile=None):
        note = self.start_note(profile)
        window = note.window()
        place = note.settled_geometry()
        # Off screen, nothing could be seen or pressed.
        self.assertGreaterEqual(h.on_screen(place, *HELP[:2])[1], 0, "the corner buttons are above the screen")
        return note, window, place

    def glide_to(self, note, point, steps=8):
        x, y = note.to_screen(*point)
        px, py, _ = self.desktop.pointer()
        self.desktop.glide(x - px, y - py, steps=steps)

    def wait_for_spot(self, note, spot, lit, timeout=3):
        """Waits until the spot shows its highlight (lit) or the bare note
        picture; fails with what differs."""
        picture, points = highlight(self, spot)
        x, y, _ = spot
        if lit:
            def wanted(px, py):
                return picture.pixel(px - x, py - y)
        else:
            wanted = self.sheet.pixel
        state = {}

        def shown():
            shot, geometry = note.shot()
            state["wrong"] = checks.mismatches(shot, geometry, points, wanted)
            return not state["wrong"]
        try:
            h.poll(shown, timeout, interval=0.05)
        except h.Timeout:
            self.fail("the %s at (%d, %d) does not show %s: %d of %d points differ: %s"
                      % (spot[2], x, y, "its highlight" if lit else "the bare picture", len(state["wrong"]),
                         len(points), checks.describe(state["wrong"])))

    def test_help_highlight_comes_on_the_question_mark_and_goes_off_it(self):
        picture, points = highlight(self, HELP)
        differ = [p for p in points if h.difference(picture.pixel(p[0] - HELP[0], p[1] - HELP[1]),
                                                    self.sheet.pixel(*p)) > 30]
        self.assertGreater(len(differ), 40, "maxmover.png looks like the bare picture: the test would see nothing")

        note, _, _ = self.start()
        self.desktop.pointer_to(*note.to_screen(*PLAIN))
        self.glide_to(note, HELP_CENTRE)
        self.wait_for_spot(note, HELP, lit=True)
        self.wait_for_spot(note, CLOSE, lit=False)

        # Straight on to the cross: the help highlight goes, the close one comes.
        self.glide_to(note, CLOSE_CENTRE, steps=4)
        self.wait_for_spot(note, HELP, lit=False)
        self.wait_for_spot(note, CLOSE, lit=True)

        self.glide_to(note, PLAIN)
        self.wait_for_spot(note, CLOSE, lit=False)
        self.wait_for_spot(note, HELP, lit=False)

    def test_press_on_the_cross_hides_the_note_and_the_tray_icon_brings_it_back(self):
        profile = self.profile()
        note, window, place = self.start(profile)
        note.tray_icon()
        h.poll(lambda: profile.value("State", "Window") == "0", 5, message='"Window" 0 in the store')

        self.desktop.pointer_to(*note.to_screen(*PLAIN))
        self.glide_to(note, CLOSE_CENTRE)
        self.wait_for_spot(note, CLOSE, lit=True)
        self.desktop.press(1)
        self.desktop.release(1)
        self.expect_hidden_then_restored_by_tray(note, window, profile, place)
        # The highlight of the button that hid the note is still on it: the
        # pointer has not been over the note since.
        self.wait_for_spot(note, CLOSE, lit=True)


if __name__ == "__main__":
    h.main()
