"""The Windows note under Wine: its place and cut-out outline, a hot spot
lighting up, the editor's OK in the registry, the Run value written at start
and blanked on leaving, a second copy refused; and the shape editor opening a
shape file."""

import time

import wine
from wine import h
import checks
import test_hotspots
import test_shape_editor

GRIP = (h.MESSAGE_AREA[0] + h.MESSAGE_AREA[2] // 2, h.MESSAGE_AREA[1] + h.MESSAGE_AREA[3] // 2)
EDIT_BUTTON = (h.CONTROLS["btnEdit"][0] + h.CONTROLS["btnEdit"][2] // 2,
               h.CONTROLS["btnEdit"][1] + h.CONTROLS["btnEdit"][3] // 2)
EDITOR_TITLE = "Current Messages"
INPUT_TITLE = "Ruvelin's Notavo"
# The editor's buttons in its client area (left, top, width, height).
ADD = (176, 176, 73, 25)
OK = (176, 224, 73, 25)
TEXT = "Buy milk & bread"


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


class NoteUnderWine(wine.WineTestCase):

    def wait_value(self, read, expected, what, timeout=20):
        def check():
            check.last = read()
            return check.last == expected
        check.last = None
        h.poll(check, timeout, interval=0.3, message=what)

    def test_note_shows_top_right_with_its_cut_out_outline(self):
        picture = h.note_picture(self)
        corners = h.outline()
        self.assertTrue(corners, "no menuskin.dat in the Windows program folder")
        note = self.start_note()
        note.window()
        g = note.wait_geometry((h.SCREEN_W - h.WINDOW_W, h.TOP_LIMIT), timeout=10)
        self.assertEqual(tuple(g), (h.SCREEN_W - h.WINDOW_W, h.TOP_LIMIT, h.WINDOW_W, h.WINDOW_H),
                         "the note is not at the top right with its sheet at the screen's top edge")

        sheet = checks.sheet_points(g, corners)
        holes = checks.hole_points(g, corners)
        self.assertGreater(len(sheet), 200)
        self.assertGreater(len(holes), 20)
        state = {}

        def shown():
            shot = self.desktop.screenshot()
            state["sheet"] = checks.mismatches(shot, g, sheet, picture.pixel)
            state["holes"] = checks.mismatches(shot, g, holes, lambda x, y: h.ROOT_COLOUR, 4)
            return len(state["sheet"]) <= len(sheet) // 100 and not state["holes"]
        try:
            h.poll(shown, 15, interval=0.2, message="the note's picture inside its outline")
        except h.Timeout:
            self.fail("the sheet differs from assets/note.png at %d of %d points (%s); the desktop is covered "
                      "outside the outline at %d of %d points (%s)"
                      % (len(state["sheet"]), len(sheet), checks.describe(state["sheet"]), len(state["holes"]),
                         len(holes), checks.describe(state["holes"])))

    def test_start_stores_the_state_and_the_run_value_names_the_program(self):
        profile = self.profile()
        note = self.start_note(profile)
        note.window()
        self.wait_value(lambda: (profile.value("State", "MessageIndex"), profile.value("State", "Window")),
                        ("1", "0"), '"MessageIndex" 1 and "Window" 0 under HKEY_CURRENT_USER')
        self.wait_value(profile.run_value, wine.windows_path(wine.PROGRAM_DIR + "/notavo.exe"),
                        "the Run value naming notavo.exe")
        self.assertIsNone(profile.value("Messages", "Count"))
        self.assertTrue(note.running())

    def test_leaving_blanks_the_run_value_and_ends(self):
        profile = self.profile()
        note = self.start_note(profile)
        window = note.window()
        self.wait_value(profile.run_value, wine.windows_path(wine.PROGRAM_DIR + "/notavo.exe"), "the Run value")

        before = set(note.windows())
        self.desktop.click(*note.to_screen(*GRIP), button=3)
        menu = h.poll(lambda: sorted(set(note.windows()) - before), 10, message="the menu opening on the note")
        # Edit messages, Help, Info, then past the separator to the last item.
        self.desktop.key("Down", "Down", "Down", "Down", "Return")
        h.poll(lambda: not any(self.desktop.is_viewable(m) for m in menu), 10, message="the menu closing")
        question = note.window_titled("Notavo", timeout=15, exclude=(window,))
        self.desktop.activate(question, timeout=10)
        self.desktop.key("Return")
        self.assertEqual(note.wait_exit(), 0, "the exit status after Yes")
        self.assertEqual(profile.run_value(), "", "the Run value is not blanked")
        self.assertEqual(profile.value("State", "Window"), "0", "leaving changed the stored state")

    def test_editor_ok_writes_the_list_to_the_registry(self):
        profile = self.profile()
        note = self.start_note(profile)
        window = note.window()
        checks.wait_credit_gone(self, note)
        self.desktop.click(*note.to_screen(*EDIT_BUTTON))
        editor = note.window_titled(EDITOR_TITLE, timeout=15)
        self.desktop.activate(editor, timeout=10)

        g = self.desktop.geometry(editor)
        self.desktop.click(g.x + centre(ADD)[0], g.y + centre(ADD)[1])
        box = note.window_titled(INPUT_TITLE, timeout=15, exclude=(editor, window))
        self.desktop.activate(box, timeout=10)
        self.desktop.type(TEXT)
        self.desktop.key("Return")
        h.poll(lambda: not self.desktop.is_viewable(box), 10, message="the input box closing")

        self.desktop.activate(editor, timeout=10)
        self.desktop.click(g.x + centre(OK)[0], g.y + centre(OK)[1])
        h.poll(lambda: not self.desktop.is_viewable(editor), 10, message="the editor closing")
        self.wait_value(lambda: (profile.value("Messages", "Count"), profile.value("Messages", "1")), ("1", TEXT),
                        '"Count" 1 and message 1 under HKEY_CURRENT_USER')
        self.assertTrue(note.running())

    def test_second_copy_shows_its_box_and_ends_writing_nothing(self):
        profile = self.profile()
        first = self.start_note(profile)
        window = first.window()
        self.wait_value(profile.run_value, wine.windows_path(wine.PROGRAM_DIR + "/notavo.exe"), "the Run value")
        self.wait_value(lambda: profile.value("State", "Window"), "0", '"Window" 0')
        place = first.geometry()
        # A value the second copy would put back if it wrote anything.
        profile.prefix.reg_delete(wine.RUN_KEY, "Notavo")
        before = profile.snapshot()

        second = self.start_note(profile)

        def box():
            if not second.running():
                raise AssertionError("the second copy ended (status %s) without showing a box:\n%s"
                                     % (second.proc.returncode, second.output()))
            return second.windows()
        windows = h.poll(box, wine.START_TIMEOUT, message="a box of the second copy")
        time.sleep(1)
        windows = second.windows()
        self.assertEqual(len(windows), 1, "the second copy shows more than its box: %r" % windows)
        shown = self.desktop.geometry(windows[0])
        self.assertNotEqual((shown.w, shown.h), (h.WINDOW_W, h.WINDOW_H), "the second copy shows a note")
        self.assertEqual(self.desktop.window_name(windows[0]), "Notavo")

        self.desktop.activate(windows[0], timeout=10)
        self.desktop.key("Return")
        self.assertEqual(second.wait_exit(), 0, "the second copy's exit status")
        self.assertEqual(profile.snapshot(), before, "the second copy wrote to the registry")
        self.assertTrue(first.running(), "the first copy ended")
        self.assertEqual(first.geometry(), place, "the first copy's window moved")


class HotSpotsUnderWine(wine.WineTestCase, test_hotspots.HotSpotsTest):
    """The help highlight following the pointer, as on Linux. (Hiding to the
    tray is left out: Wine's own tray window holds the icon.)"""

    test_press_on_the_cross_hides_the_note_and_the_tray_icon_brings_it_back = None


class ShapeEditorUnderWine(wine.WineTestCase, test_shape_editor.ShapeEditorTest):
    """The shape editor opened on the note's outline file, as on Linux."""


if __name__ == "__main__":
    wine.main()
