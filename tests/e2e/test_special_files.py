"""Something other than a file in the place of a file the note reads (a FIFO,
a folder, a link to /dev/zero): the note still shows, and acts as it does
when that file is missing."""

import os
import shutil

import harness as h
import checks
from test_hotspots import CLOSE, CLOSE_CENTRE, HELP, HELP_CENTRE, PLAIN, highlight

# A hang bound, not a timing: the note shows in well under a second.
SHOW_BOUND = 10

KINDS = {
    "FIFO": lambda path: os.mkfifo(path),
    "folder": lambda path: os.mkdir(path),
    "link to /dev/zero": lambda path: os.symlink("/dev/zero", path),
}

# A help page of the test's own, whose one link fills the top of the window.
START_PAGE = (b'<html><head><meta charset="utf-8"><title>Start</title></head><body>'
              b'<h1><a href="target.htm">Follow this link to the page behind it</a></h1></body></html>')


class SpecialFilesTest(h.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.sheet = h.note_picture(self)

    def start_with(self, name, kind):
        """The note, run from a copy of the program's folder where name is
        replaced by kind of special file; waits for its window."""
        profile = self.profile()
        folder = os.path.join(profile.root, "program")
        shutil.copytree(h.PROGRAM_DIR, folder, symlinks=True)
        path = os.path.join(folder, name)
        if os.path.lexists(path):
            os.remove(path)
        KINDS[kind](path)
        if name == "help/target.htm":
            with open(os.path.join(folder, "help", "index.htm"), "wb") as f:
                f.write(START_PAGE)
        note = self.start_note(profile, program_dir=folder)
        note.window(timeout=SHOW_BOUND)
        note.settled_geometry()
        return note

    def glide_to(self, note, point):
        x, y = note.to_screen(*point)
        px, py, _ = self.desktop.pointer()
        self.desktop.glide(x - px, y - py, steps=8)

    def spot_shows(self, note, spot, lit, timeout=3):
        picture, points = highlight(self, spot)
        x, y, _ = spot

        def wanted(px, py):
            return picture.pixel(px - x, py - y) if lit else self.sheet.pixel(px, py)

        def shown():
            shot, geometry = note.shot()
            shown.last = checks.describe(checks.mismatches(shot, geometry, points, wanted))
            return not shown.last
        shown.last = None
        h.poll(shown, timeout, message="the %s %s" % (spot[2], "lit" if lit else "dark"))

    def press_help(self, note):
        self.desktop.pointer_to(*note.to_screen(*PLAIN))
        self.glide_to(note, HELP_CENTRE)
        self.desktop.press(1)
        self.desktop.release(1)

    def expect_no_outline(self, note):
        # Without its outline the whole picture shows, the white corners too.
        corners = h.outline()
        self.assertIsNotNone(corners, "no outline in the program's folder to compare with")
        shot, geometry = note.shot()
        holes = checks.hole_points(geometry, corners)
        self.assertGreater(len(holes), 20)
        wrong = checks.mismatches(shot, geometry, holes, self.sheet.pixel)
        self.assertEqual(wrong, [], "the window is cut to an outline: " + checks.describe(wrong))

    def expect_help_spot_gone(self, note):
        # The other spots were still read: the cross lights up, and the place
        # of the question mark is plain paper that puts the cross out.
        self.desktop.pointer_to(*note.to_screen(*PLAIN))
        self.glide_to(note, CLOSE_CENTRE)
        self.spot_shows(note, CLOSE, lit=True)
        self.glide_to(note, HELP_CENTRE)
        self.spot_shows(note, CLOSE, lit=False)
        self.spot_shows(note, HELP, lit=False)

    def expect_help_spot_answers(self, note):
        # The sound plays (or beeps) behind the highlight; the note goes on answering.
        self.desktop.pointer_to(*note.to_screen(*PLAIN))
        self.glide_to(note, HELP_CENTRE)
        self.spot_shows(note, HELP, lit=True)
        self.glide_to(note, CLOSE_CENTRE)
        self.spot_shows(note, CLOSE, lit=True)
        self.spot_shows(note, HELP, lit=False)

    def expect_missing_help_page(self, note):
        self.press_help(note)
        note.window_titled("Page not found", timeout=SHOW_BOUND)

    def expect_missing_link_target(self, note):
        self.press_help(note)
        window = note.window_titled("Start", timeout=SHOW_BOUND)
        g = self.desktop.geometry(window)
        self.desktop.click(g.x + 40, g.y + 22)
        note.window_titled("Page not found", timeout=SHOW_BOUND)

    def test_each_file_read_as_missing(self):
        expectations = {
            "menuskin.dat": self.expect_no_outline,
            "menuskin_maxbutton.dat": self.expect_help_spot_gone,
            "xSelect1.wav": self.expect_help_spot_answers,
            "help/index.htm": self.expect_missing_help_page,
            "help/target.htm": self.expect_missing_link_target,
        }
        for name, expect in expectations.items():
            for kind in KINDS:
                with self.subTest(file=name, kind=kind):
                    note = self.start_with(name, kind)
                    expect(note)
                    self.assertTrue(note.running(), "the note ended")
                    note.stop()


if __name__ == "__main__":
    h.main()
