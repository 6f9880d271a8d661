"""The tray icon brings the hidden note back and opens the menu; the Info page
leads to "No longer use program", which ends the note on Yes and switches
its autostart entry off."""

import html
import os
import re

import harness as h

MIN_BUTTON = (265, 53)  # the minus sign on the curled corner
QUESTION = "Are you sure you don't want to use Notavo anymore?"


def page_title(name):
    """The <title> of a help page in the program's folder."""
    with open(os.path.join(h.PROGRAM_DIR, "help", name), encoding="utf-8") as f:
        found = re.search(r"<title>(.*?)</title>", f.read(), re.S | re.I)
    return html.unescape(found.group(1).strip()) if found else None


class TrayAndLeaveTest(h.E2ETestCase):

    def start(self, profile=None):
        note = self.start_note(profile)
        window = note.window()
        note.tray_icon()
        return note, window

    def open_tray_menu(self, note):
        """Right-clicks the tray icon and returns the menu's window."""
        before = set(note.windows())
        note.click_tray_icon(3)

        def menu():
            return sorted(set(note.windows()) - before)
        found = h.poll(menu, 5, message="a menu opening from the tray icon")
        self.assertEqual(len(found), 1, "more than a menu opened: %r" % note.titles())
        return found[0]

    def choose_info(self, note):
        """Info, the third item, from the tray icon's menu; returns the help window."""
        menu = self.open_tray_menu(note)
        self.desktop.key("Down", "Down", "Down", "Return")
        h.poll(lambda: not self.desktop.is_viewable(menu), 5, message="the menu closing")
        title = page_title("info.htm")
        self.assertTrue(title, "help/info.htm has no title")
        return note.window_titled(title)

    def follow_stop_link(self, note, help_window):
        """Follows the Info page's link to the page whose title is the leave
        command (its second link), and returns the question that comes."""
        self.desktop.activate(help_window)
        self.desktop.key("Tab", "Tab", "Return")
        question = note.box_titled("Notavo")
        self.assertFalse(self.desktop.is_viewable(help_window), "the help window stays open with the question")
        self.desktop.activate(question)
        return question

    def test_left_click_on_the_tray_icon_brings_the_hidden_note_back(self):
        profile = self.profile()
        note, window = self.start(profile)
        place = note.settled_geometry()
        self.desktop.pointer_to(*note.to_screen(*MIN_BUTTON))
        self.desktop.xdotool("click", 1)
        self.expect_hidden_then_restored_by_tray(note, window, profile, place)

    def test_info_page_leads_to_leaving_and_yes_ends_the_note(self):
        profile = self.profile()
        note, window = self.start(profile)
        entry = h.poll(profile.autostart_entry, 5, message="the autostart entry")
        self.assertNotEqual(entry.get("Hidden"), "true", "a fresh start left the autostart entry off")

        help_window = self.choose_info(note)
        self.follow_stop_link(note, help_window)
        self.desktop.key("Return")  # Yes is the default
        self.assertEqual(note.wait_exit(10), 0, "the exit status after Yes")
        entry = profile.autostart_entry()
        self.assertIsNotNone(entry, "leaving removed the autostart entry")
        self.assertEqual(entry.get("Hidden"), "true", "leaving did not switch the autostart entry off")
        self.assertTrue(entry.get("Exec"), "leaving emptied the entry's Exec")

    def test_leaving_from_the_tray_menu_ends_with_status_0(self):
        # The menu's last entry, chosen with the mouse or with the keyboard.
        choosers = [
            ("mouse", lambda menu: self.desktop.click(*self.last_entry(menu))),
            ("keyboard", lambda menu: self.desktop.key("Down", "Down", "Down", "Down", "Return")),
        ]
        for name, choose in choosers:
            with self.subTest(name):
                profile = self.profile()
                note, window = self.start(profile)
                h.poll(profile.autostart_entry, 5, message="the autostart entry")
                choose(self.open_tray_menu(note))
                question = note.box_titled("Notavo")
                self.desktop.activate(question)
                self.desktop.key("Return")  # Yes is the default
                self.assertEqual(note.wait_exit(10), 0, "the exit status after Yes (%s)" % name)
                self.assertEqual(profile.autostart_entry().get("Hidden"), "true",
                                 "leaving did not switch the autostart entry off")

    def last_entry(self, menu):
        """A point inside the menu's last entry, "No longer use program"."""
        g = self.desktop.geometry(menu)
        return g.x + g.w // 2, g.bottom - 10

    def test_no_keeps_the_note_and_the_help_window_stays_closed(self):
        profile = self.profile()
        note, window = self.start(profile)
        place = note.settled_geometry()
        help_window = self.choose_info(note)
        question = self.follow_stop_link(note, help_window)
        self.desktop.key("Tab", "Return")  # from Yes to No
        h.poll(lambda: not self.desktop.is_viewable(question), 5, message="the question closing")

        self.assertTrue(note.running(), "No ended the note")
        self.assertTrue(self.desktop.is_viewable(window), "the note is gone after No")
        self.assertEqual(note.settled_geometry(), place, "the note moved")
        titles = note.titles()
        for title in (page_title("info.htm"), page_title("nolongeruse.htm")):
            self.assertNotIn(title, titles, "the help window came back after No")
        self.assertNotEqual(profile.autostart_entry().get("Hidden"), "true", "No switched the autostart entry off")


if __name__ == "__main__":
    h.main()
