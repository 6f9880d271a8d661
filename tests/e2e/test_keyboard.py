"""The note with the keyboard alone: the menu key and Shift+F10 open its
pop-up menu over the message, and Info can be chosen from it."""

import html
import time
import os
import re

import harness as h

MESSAGE = h.CONTROLS["labMessage"]


def page_title(name):
    with open(os.path.join(h.PROGRAM_DIR, "help", name), encoding="utf-8") as f:
        found = re.search(r"<title>(.*?)</title>", f.read(), re.S | re.I)
    return html.unescape(found.group(1).strip()) if found else None


class KeyboardTest(h.E2ETestCase):

    def open_menu_with(self, note, window, *keys):
        """Gives the note the focus, presses keys, and returns the menu's window
        with the windows on screen before it."""
        note.settled_geometry()
        self.desktop.activate(window)
        before = set(note.windows())
        self.desktop.key(*keys)

        def menu():
            return sorted(set(note.windows()) - before)
        found = h.poll(menu, 5, message="a menu opening from %s" % "+".join(keys))
        self.assertEqual(len(found), 1, "more than a menu opened: %r" % note.titles())
        return found[0], before

    def test_menu_key_and_shift_f10_open_the_menu_over_the_message(self):
        note = self.start_note()
        window = note.window()
        for keys in (("Menu",), ("shift+F10",)):
            with self.subTest(keys=keys):
                menu, before = self.open_menu_with(note, window, *keys)
                place = self.desktop.geometry(menu)
                expected = note.to_screen(MESSAGE[0], MESSAGE[1])
                self.assertEqual((place.x, place.y), expected, "the menu is not at the note's message")
                self.desktop.key("Escape")
                h.poll(lambda: not self.desktop.is_viewable(menu), 5, message="the menu closing on Escape")
                self.assertEqual(set(note.windows()), before, "windows left open: %r" % note.titles())

    def test_info_is_chosen_with_the_keyboard_alone(self):
        title = page_title("info.htm")
        self.assertTrue(title, "help/info.htm has no title")
        note = self.start_note()
        window = note.window()
        menu, before = self.open_menu_with(note, window, "Menu")
        self.desktop.key("Down", "Down", "Down", "Return")
        h.poll(lambda: not self.desktop.is_viewable(menu), 5, message="the menu closing")
        help_window = note.window_titled(title)
        self.assertTrue(self.desktop.is_viewable(help_window))
        # One menu, once: no second one comes after the first has closed.
        time.sleep(0.3)
        self.assertEqual(set(note.windows()), before | {help_window}, "windows open: %r" % note.titles())


if __name__ == "__main__":
    h.main()
