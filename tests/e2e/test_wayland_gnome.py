"""GNOME Shell in a Wayland session, nested in Xvfb, with the AppIndicator
extension (Ubuntu's tray): the note's icon shows in the top bar at every
start and stays, a double click on it brings the hidden note back, and the
icon comes when the extension is turned on after the note started or turned
off and on again."""

import time

import harness as h
import nested

MIN_BUTTON = (265, 53)  # the minus sign on the curled corner
TOP_BAR = 30  # rows of the shell's top bar
DROPPED = "While initalizing proxy"  # the extension's words when it drops an item
STARTS = 4


def tray_icon(desktop):
    """The middle of the note's icon in the top bar, found by its yellow
    pixels; None when it is not there."""
    shot = desktop.screenshot()
    found = [(x, y) for y in range(2, TOP_BAR - 2) for x in range(shot.width // 2, shot.width - 2)
             if (lambda p: p[0] > 190 and p[1] > 190 and p[2] < 130)(shot.pixel(x, y))]
    if len(found) < 20:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


class GnomeTestCase(h.E2ETestCase):
    extension = True

    @classmethod
    def setUpClass(cls):
        reason = nested.missing("gnome-shell", "Xwayland", "gdbus")
        if reason:
            raise h.unittest.SkipTest(reason)
        if not h.os.path.isdir(h.os.path.join(nested.EXTENSIONS, nested.APPINDICATOR)):
            raise h.unittest.SkipTest("the AppIndicator extension is not installed "
                                      "(gnome-shell-extension-appindicator; scripts/deps installs it)")
        cls.desktop = nested.NestedDesktop("gnome-shell", extension=cls.extension)
        cls.desktop.__enter__()

    def start_note(self, profile=None, args=()):
        return super().start_note(profile, args, DBUS_SESSION_BUS_ADDRESS=self.desktop.bus)

    def wait_icon(self, message, timeout=20):
        return h.poll(lambda: tray_icon(self.desktop), timeout, interval=0.3, message=message)

    def hide(self, note, window, profile):
        self.desktop.click(*note.to_screen(*MIN_BUTTON))
        h.poll(lambda: not self.desktop.is_viewable(window), 5, message="the note hiding")
        h.poll(lambda: profile.value("State", "Window") == "1", 5, message='"Window" 1 in the store')


class ExtensionOnAtStartTest(GnomeTestCase):

    def test_the_icon_shows_and_stays_at_every_start(self):
        for start in range(STARTS):
            with self.subTest(start=start):
                said_before = self.desktop.shell_log().count(DROPPED)
                note = self.start_note()
                note.window()
                self.wait_icon("the note's icon in the top bar")
                # The extension dropped an item about 1.5 s after it showed.
                time.sleep(3.0)
                self.assertTrue(tray_icon(self.desktop), "the note's icon left the top bar")
                self.assertEqual(self.desktop.shell_log().count(DROPPED), said_before,
                                 "the extension dropped the item: " + self.desktop.shell_log()[-1500:])
                note.stop()
                h.poll(lambda: not tray_icon(self.desktop), 10, interval=0.3,
                       message="the icon leaving with the note")

    def test_a_double_click_on_the_icon_brings_the_hidden_note_back(self):
        profile = self.profile()
        note = self.start_note(profile)
        window = note.window()
        place = note.settled_geometry()
        icon = self.wait_icon("the note's icon in the top bar")
        self.hide(note, window, profile)
        self.desktop.click(*icon, repeat=2)
        h.poll(lambda: self.desktop.is_viewable(window), 10, message="the note coming back")
        h.poll(lambda: profile.value("State", "Window") == "0", 5, message='"Window" 0 in the store')
        self.assertEqual(note.settled_geometry(), place, "the note came back at another place")
        # The single click of the pair may have opened the item's menu.
        self.desktop.host_key("Escape")


class ExtensionOnLaterTest(GnomeTestCase):
    extension = False  # on in the settings only once the note runs

    def test_the_icon_comes_when_the_extension_is_turned_on_and_on_again(self):
        note = self.start_note()
        note.window()
        time.sleep(2.0)
        self.assertIsNone(tray_icon(self.desktop), "an icon in the top bar without the extension")
        self.desktop.enable_extension()
        self.wait_icon("the note's icon once the extension is on")
        # Off and on: a new watcher on the bus, which gets the item again.
        self.desktop.disable_extension()
        h.poll(lambda: not tray_icon(self.desktop), 10, interval=0.3, message="the icon gone with the extension")
        self.desktop.enable_extension()
        self.wait_icon("the note's icon once the extension is on again")
        self.assertTrue(note.running())


if __name__ == "__main__":
    h.main()
