"""The note on desktops as people run them. Under openbox, xfwm4 and IceWM it
starts at the top-right corner with its sheet on the screen's top edge, and a
drag moves it with the pointer and stops there; task lists (tint2, XFCE's
Window Buttons, IceWM's task bar) show no entry for the note, nor for the
editor or a question it opens while hidden, but one for the help window.
Monitors that change under the running note put it back inside the primary one."""

import os
import time

import harness as h

# The count line: a press there drags the note, and the credit picture of
# the first seconds never covers it.
COUNT_LINE = (h.CONTROLS["labMessageCount"][0] + h.CONTROLS["labMessageCount"][2] // 2,
              h.CONTROLS["labMessageCount"][1] + h.CONTROLS["labMessageCount"][3] // 2)
MIN_BUTTON = (265, 53)
HELP_BUTTON = (286, 63)
EDITOR_TITLE = "Current Messages"
START = (h.SCREEN_W - h.WINDOW_W, 0)


def grab(test, note, dx=0, dy=5):
    """Presses on the note's count line and moves the pointer by (dx, dy) until
    the note follows (it takes the pointer's place when it handles the press).
    Returns the note's place once it does."""
    test.desktop.pointer_to(*note.to_screen(*COUNT_LINE))
    test.desktop.press(1)
    for _ in range(5):
        before = note.geometry()
        test.desktop.glide(dx, dy, steps=1)
        moved = note.wait_geometry((before.x + dx, before.y + dy), timeout=1)
        if moved[:2] == (before.x + dx, before.y + dy):
            return moved
    test.fail("the note does not follow a press and move on its message")


class HostChecks:
    """What every desktop below is checked for; each class names its host."""

    def assert_sheet_on_top_edge(self, note):
        g = note.settled_geometry()
        picture = h.note_picture(self)
        shot = self.desktop.screenshot()
        for x in (60, 120, 200):
            seen = shot.pixel(g.x + x, 0)
            self.assertTrue(h.close(seen, picture.pixel(x, h.PICTURE_TOP)),
                            "the screen's top row at x=%d shows %s, not the sheet's top edge" % (g.x + x, seen))

    def task_list(self):
        return self.desktop.screenshot().crop(*self.desktop.task_list_area())

    def assert_no_new_entry(self, before, what):
        # Time for the panel to draw a button, were one coming.
        time.sleep(1.0)
        now = self.task_list()
        if now.data != before.data:
            os.makedirs(h.SHOTS_DIR, exist_ok=True)
            path = os.path.join(h.SHOTS_DIR, "%s-task-list" % self.id().split(".", 1)[-1])
            before.save(path + "-before.png")
            now.save(path + "-after.png")
            self.fail("the task list shows an entry for %s (see %s-*.png)" % (what, path))

    def open_tray_menu(self, note):
        before = set(note.windows())
        note.click_tray_icon(3)
        found = h.poll(lambda: sorted(set(note.windows()) - before), 5, message="a menu from the tray icon")
        self.assertEqual(len(found), 1, "more than a menu opened: %r" % note.titles())
        return found[0]

    def test_note_starts_top_right_with_its_sheet_on_the_top_edge(self):
        note = self.start_note()
        note.window()
        note.wait_geometry(START, timeout=5)
        self.assertEqual(note.settled_geometry(), START + (h.WINDOW_W, h.WINDOW_H),
                         "the note is not at the top-right corner")
        self.assert_sheet_on_top_edge(note)

    def test_drag_follows_the_pointer_and_stops_at_the_top_edge(self):
        note = self.start_note()
        note.window()
        self.assertEqual(note.wait_geometry(START, timeout=5)[:2], START, "the note did not start at the top-right corner")
        x, y = grab(self, note)[:2]
        self.desktop.glide(-200, 150)
        self.assertEqual(note.settled_geometry()[:2], (x - 200, y + 150), "the note does not follow the pointer")
        self.desktop.glide(0, -300)
        self.assertEqual(note.settled_geometry()[:2], (x - 200, 0), "the note is not held at the screen's top edge")
        self.desktop.release(1)
        self.assertEqual(note.settled_geometry()[:2], (x - 200, 0), "the note moved after the release")
        self.assert_sheet_on_top_edge(note)

    def test_task_list_shows_no_note_but_the_help_window(self):
        before = self.task_list()
        note = self.start_note()
        note.window()
        note.settled_geometry()
        self.assert_no_new_entry(before, "the note")
        # The help window keeps a button of its own: the task list is awake.
        self.desktop.click(*note.to_screen(*HELP_BUTTON))

        def changed():
            return self.task_list().data != before.data
        h.poll(changed, 8, interval=0.2, message="a task list entry for the help window")

    def test_editor_and_question_opened_while_hidden_have_no_entry_nor_the_note_shown_again(self):
        note = self.start_note()
        window = note.window()
        icon = note.tray_icon()
        note.settled_geometry()
        self.desktop.click(*note.to_screen(*MIN_BUTTON))
        h.poll(lambda: not self.desktop.is_viewable(window), 5, message="the note hiding")
        self.desktop.pointer_to(h.SCREEN_W // 2, h.SCREEN_H // 2)
        before = self.task_list()

        self.open_tray_menu(note)
        self.desktop.key("Down", "Return")  # "Edit messages"
        editor = note.window_titled(EDITOR_TITLE)
        self.assert_no_new_entry(before, "the message editor")
        self.desktop.activate(editor)
        self.desktop.key("Escape")
        h.poll(lambda: not self.desktop.is_viewable(editor), 5, message="the editor closing")

        self.open_tray_menu(note)
        self.desktop.key("Down", "Down", "Down", "Down", "Return")  # "No longer use program"
        question = note.window_titled("Notavo", exclude=(window, icon))
        self.assert_no_new_entry(before, "the question")
        self.desktop.activate(question)
        self.desktop.key("Tab", "Return")  # No
        h.poll(lambda: not self.desktop.is_viewable(question), 5, message="the question closing")

        # Shown again from the tray, the note stays off the task list too.
        # (What brings it back is checked elsewhere; a click that comes while
        # the question's loop still unwinds may go unseen, so it is repeated.)
        def back():
            if self.desktop.is_viewable(window):
                return True
            note.click_tray_icon(1)
            return False
        h.poll(back, 8, interval=1.0, message="the note coming back")
        self.desktop.pointer_to(h.SCREEN_W // 2, h.SCREEN_H // 2)
        self.assert_no_new_entry(before, "the note shown again")


class OpenboxTint2Test(HostChecks, h.E2ETestCase):
    wm, panel = "openbox", "tint2"


class Xfwm4XfcePanelTest(HostChecks, h.E2ETestCase):
    wm, panel = "xfwm4", "xfce4-panel"


class IceWMTest(HostChecks, h.E2ETestCase):
    wm = "icewm"


# Two monitors side by side on one X screen; "*" marks the primary one.
LEFT = "1024/270x768/203+0+0"
RIGHT = "1024/270x768/203+1024+0"

# What changes while the note runs, the primary monitor after it, and which
# way a short drag then has room to go.
CHANGES = [
    ("another monitor becomes primary",
     [("--delmonitor", "right"), ("--setmonitor", "*right", RIGHT, "none")], (1024, 0, 1024, 768), (6, 6)),
    ("the primary monitor is removed", [("--delmonitor", "right")], (0, 0, 1024, 768), (-6, 6)),
    ("the primary monitor becomes smaller",
     [("--delmonitor", "left"), ("--setmonitor", "*left", "800/212x600/159+0+0", "screen")], (0, 0, 800, 600), (-6, 6)),
]


class MonitorsTest(h.E2ETestCase):
    tray = False
    size = (2048, 768)

    def test_note_stays_inside_the_primary_monitor_and_drags_with_the_pointer(self):
        self.desktop.run("xrandr", "--setmonitor", "*left", LEFT, "screen")
        self.desktop.run("xrandr", "--setmonitor", "right", RIGHT, "none")
        self.addCleanup(self.desktop.run, "xrandr", "--delmonitor", "left", check=False)
        self.addCleanup(self.desktop.run, "xrandr", "--delmonitor", "right", check=False)
        note = self.start_note()
        note.window()
        self.assertEqual(note.settled_geometry()[:2], START, "the note did not start top-right on the primary monitor")

        for what, commands, (mx, my, mw, mh), (dx, dy) in CHANGES:
            with self.subTest(what):
                for command in commands:
                    self.desktop.run("xrandr", *command)

                def inside():
                    g = inside.last = note.geometry()
                    return mx <= g.x and g.right <= mx + mw and my <= g.y and g.bottom <= my + mh
                inside.last = None
                try:
                    h.poll(inside, 5, message="the note inside the primary monitor")
                except h.Timeout:
                    self.fail("after %s the note is at %s, outside the primary monitor %s"
                              % (what, inside.last, (mx, my, mw, mh)))

                place = note.settled_geometry()
                moved = grab(self, note, dx, dy)
                self.assertEqual(moved[:2], (place.x + dx, place.y + dy), "the next drag does not follow the pointer")
                self.desktop.release(1)


if __name__ == "__main__":
    h.main()
