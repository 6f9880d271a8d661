"""weston and sway, each nested in Xvfb: they draw X windows whole, ignoring
their shape, so the note's corners show the desktop only through the
window's alpha channel; they place X windows themselves and ignore the
note's own moves, so a drag goes on as the compositor's own move."""

import os
import shutil
import tempfile
import time

import harness as h
import checks
import nested

# On the paper, off every control and painted button.
PLAIN_PAPER = (120, 160)

# weston's desktop, in the colour of the other tests' desktops.
BACKGROUND = h.ROOT_COLOUR


def desktop_like(p):
    """The desktop's colour, or the desktop under weston's drop shadow (the
    same colour darkened): neither black nor anything the note draws."""
    ratios = [c / b for c, b in zip(p, BACKGROUND)]
    return 0.4 <= min(ratios) and max(ratios) <= 1.06 and max(ratios) - min(ratios) <= 0.08


def yellow(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 140


def find_note(shot, picture, corners):
    """The note window's place on the host screen (a Rect), found by the
    sheet's pixels: weston places X windows itself, and XWayland's
    coordinates are not the screen's. None when the sheet is not shown."""
    seen = [(x, y) for y in range(0, shot.height, 2) for x in range(0, shot.width, 2) if yellow(shot.pixel(x, y))]
    if len(seen) < 500:
        return None
    drawn = [(x, y - h.PICTURE_TOP) for y in range(h.PICTURE_TOP, h.NOTE_H) for x in range(h.NOTE_W)
             if yellow(picture.pixel(x, y)) and h.inside(corners, x, y)]
    guess_x = min(x for x, _ in seen) - min(x for x, _ in drawn)
    guess_y = min(y for _, y in seen) - min(y for _, y in drawn)
    sheet = checks.sheet_points(h.Rect(0, 0, h.WINDOW_W, h.WINDOW_H), corners, step=9)
    best = None
    for dy in range(-3, 4):
        for dx in range(-3, 4):
            g = h.Rect(guess_x + dx, guess_y + dy, h.WINDOW_W, h.WINDOW_H)
            wrong = len(checks.mismatches(shot, g, sheet, picture.pixel))
            if best is None or wrong < best[0]:
                best = (wrong, g)
    return best[1] if best[0] <= len(sheet) // 20 else None


class NestedTestCase(h.E2ETestCase):
    compositor = None
    user = None  # who runs the compositor and the note

    @classmethod
    def setUpClass(cls):
        reason = nested.missing(cls.compositor, "Xwayland")
        if reason:
            raise h.unittest.SkipTest(reason)
        if cls.user and os.geteuid() != 0:
            raise h.unittest.SkipTest("%s runs as another user here, which needs root" % cls.compositor)
        cls.corners = h.outline()
        cls.desktop = nested.NestedDesktop(cls.compositor, user=cls.user)
        cls.desktop.__enter__()

    def setUp(self):
        super().setUp()
        if not self.corners:
            self.skipTest("no menuskin.dat in the program's folder: the note has no outline to check")

    def profile(self):
        profile = super().profile()
        if self.user:
            # The note runs as the compositor's user: a profile it owns, under
            # a folder it can reach.
            base = tempfile.mkdtemp(prefix="notavo-e2e-user.")
            self.addCleanup(shutil.rmtree, base, True)
            os.chmod(base, 0o755)
            entry = h.pwd.getpwnam(self.user)
            profile.root = base
            profile.home, profile.config, profile.runtime = (os.path.join(base, n) for n in ("home", "config", "rt"))
            for folder in (profile.home, profile.config, profile.runtime):
                os.makedirs(folder, mode=0o700)
                os.chown(folder, entry.pw_uid, entry.pw_gid)
        return profile

    def start_note(self, profile=None, args=()):
        return super().start_note(profile, args, user=self.user) if self.user else super().start_note(profile, args)

    def shown_note(self):
        picture = h.note_picture(self)
        note = self.start_note()
        note.window()

        def found():
            # weston-in-X puts a new window on screen with the next input,
            # and until then can still show the note of the test before,
            # fading out where that one was: the place must hold.
            self.desktop.pointer_to(900, 700 + found.turn % 2)
            found.turn += 1
            place = find_note(self.desktop.screenshot(), picture, self.corners)
            held = place is not None and place == found.last
            found.last = place
            return place if held else None
        found.turn, found.last = 0, None
        return note, h.poll(found, 15, interval=0.3, message="the note's sheet on the compositor's screen, held")

    def check_corners_show_the_desktop(self):
        note, geometry = self.shown_note()
        points = checks.hole_points(geometry, self.corners)
        self.assertGreater(len(points), 20)

        def shows_desktop():
            shot = self.desktop.screenshot()
            shows_desktop.last = [(x, y, h.window_pixel(shot, geometry, x, y), BACKGROUND) for x, y in points
                                  if not desktop_like(h.window_pixel(shot, geometry, x, y))]
            return not shows_desktop.last
        shows_desktop.last = []
        try:
            h.poll(shows_desktop, 5, message="the desktop outside the sheet")
        except h.Timeout:
            self.fail("outside its outline the note shows no desktop at %d of %d points: %s"
                      % (len(shows_desktop.last), len(points), checks.describe(shows_desktop.last)))

    def check_drag_by_the_paper_moves_the_note(self):
        note, before = self.shown_note()
        # The message, on the paper, where a press drags the note.
        x, y = h.MESSAGE_AREA[0] + 20, h.MESSAGE_AREA[1] + 30
        self.desktop.pointer_to(*h.on_screen(before, x, y))
        time.sleep(0.3)
        self.desktop.press(1)
        self.desktop.glide(200, 150, steps=20, pause=0.05)
        self.desktop.release(1)
        picture = h.note_picture(self)

        def moved():
            moved.last = find_note(self.desktop.screenshot(), picture, self.corners)
            return moved.last and (moved.last.x, moved.last.y) != (before.x, before.y)
        moved.last = None
        h.poll(moved, 5, interval=0.2, message="the note at another place after the drag")
        # It follows the pointer, but for what the pointer went while the
        # note found its own moves ignored.
        dx, dy = moved.last.x - before.x, moved.last.y - before.y
        self.assertTrue(100 <= dx <= 200 and 75 <= dy <= 150, "the note moved by (%d, %d) for a drag by (200, 150)"
                        % (dx, dy))
        # X has the note where the compositor shows it: its pointer places,
        # and so the places of what the note opens, are the screen's.
        place = note.geometry()
        self.assertEqual((place.x, place.y), (moved.last.x, moved.last.y), "X has the note elsewhere than it is seen")

    def check_menu_opens_where_the_right_button_was_pressed_on_top(self):
        note, geometry = self.shown_note()
        x, y = h.on_screen(geometry, *PLAIN_PAPER)
        # Where the menu's top and left edges must be seen: on both sides of
        # each, away from its corner (under the pointer, which the compositor
        # draws) and from what else changes while it is open (the note shows
        # its credit picture over the message, above the pointer; weston's
        # shadow under the note, lower down).
        top = [((px, y), (px, y - 1)) for px in range(x + 20, x + 60)]
        left = [((x, py), (x - 1, py)) for py in range(y + 24, y + 36)]

        def steady():
            shot = self.desktop.screenshot()
            same = steady.last is not None and all(shot.pixel(*p) == steady.last.pixel(*p)
                                                   for pair in top + left for p in pair)
            steady.last = shot
            return same
        steady.last = None
        self.desktop.pointer_to(x, y)
        h.poll(steady, 10, interval=0.3, message="the screen at rest before the menu opens")
        plain = steady.last
        before = set(note.windows())
        self.desktop.click(x, y, button=3)
        menu = h.poll(lambda: sorted(set(note.windows()) - before), 5, message="the menu opening")[0]
        self.addCleanup(self.desktop.host_key, "Escape")
        # X has the menu there: the screen's places are X's.
        place = self.desktop.geometry(menu)
        self.assertEqual((place.x, place.y), (x, y), "the menu is not where the button was pressed")

        # And it is seen there: covering the screen from its edges on, not
        # beyond them.
        def seen():
            seen.shot = self.desktop.screenshot()
            seen.wrong = [(p, q) for p, q in top + left
                          if seen.shot.pixel(*p) == plain.pixel(*p) or seen.shot.pixel(*q) != plain.pixel(*q)]
            return not seen.wrong
        seen.shot, seen.wrong = None, []
        try:
            h.poll(seen, 5, interval=0.3, message="the menu seen at the pointer")
        except h.Timeout:
            self.fail("the menu is not seen with its corner at the pointer %s: %d of %d edge points wrong, %s"
                      % ((x, y), len(seen.wrong), len(top + left), seen.wrong[:4]))
        # Above the note: the menu's own pixels, not the paper's.
        inside = seen.shot.pixel(place.x + place.w // 2, place.y + place.h // 2)
        self.assertFalse(yellow(inside), "the note covers its menu")


class WestonTest(NestedTestCase):
    compositor = "weston"

    def test_the_corners_show_the_desktop(self):
        self.check_corners_show_the_desktop()

    def test_a_drag_by_the_paper_moves_the_note(self):
        self.check_drag_by_the_paper_moves_the_note()

    def test_the_menu_opens_where_the_right_button_was_pressed_on_top(self):
        self.check_menu_opens_where_the_right_button_was_pressed_on_top()

    def test_the_editor_opens_and_weston_goes_on(self):
        # weston 10 ended, and the whole session with it, when a window of the
        # note's own, the editor, was mapped while the note was a utility
        # window (it takes such a window for a parent it never set up).
        note, geometry = self.shown_note()
        bx, by, bw, bh = h.CONTROLS["btnEdit"]
        x, y = h.on_screen(geometry, bx + bw // 2, by + bh // 2)
        self.desktop.pointer_to(x, y)
        time.sleep(0.3)
        self.desktop.click(x, y)

        def editor():
            self.assertIsNone(self.desktop.shell.poll(), "weston ended when the editor opened:\n%s"
                              % self.desktop._tail("weston"))
            return self.desktop.search("--all", "--onlyvisible", "--name", "^Current Messages$")
        h.poll(editor, 10, message="the editor on the screen")
        time.sleep(1.0)
        self.assertIsNone(self.desktop.shell.poll(), "weston ended after the editor opened")


class SwayTest(NestedTestCase):
    compositor = "sway"
    user = "nobody"

    def test_the_corners_show_the_desktop(self):
        self.check_corners_show_the_desktop()

    def test_a_drag_by_the_paper_moves_the_note(self):
        self.check_drag_by_the_paper_moves_the_note()

    def test_the_menu_opens_where_the_right_button_was_pressed_on_top(self):
        self.check_menu_opens_where_the_right_button_was_pressed_on_top()


if __name__ == "__main__":
    h.main()
