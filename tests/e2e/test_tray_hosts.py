"""The note is never out of reach: a close request hides it to the tray only
when there is a tray, a tray that goes away gives the hidden note back, and a
tray that starts after the note (trayer's embedding tray, or a
StatusNotifierItem host on the session bus) gets the icon, which then works."""

import html
import os
import re
import time

import harness as h
import statusnotifier as sn

MIN_BUTTON = (265, 53)  # the minus sign on the curled corner
# How the window manager is asked to close the note: its Alt+F4 key binding,
# and a task list's close (_NET_CLOSE_WINDOW, answered with WM_DELETE_WINDOW).
CLOSERS = [
    ("Alt+F4", lambda desktop, window: desktop.key("alt+F4")),
    ("close request", lambda desktop, window: desktop.run("wmctrl", "-i", "-c", hex(window))),
]
MENU_ENTRIES = ["Edit messages", "Help", "Info", None, "No longer use program"]  # None: the separator


def hide_by_minimise_spot(test, note, window, profile):
    test.desktop.pointer_to(*note.to_screen(*MIN_BUTTON))
    test.desktop.xdotool("click", 1)
    h.poll(lambda: not test.desktop.is_viewable(window), 5, message="the note hiding")
    h.poll(lambda: profile.value("State", "Window") == "1", 5, message='"Window" 1 in the store')


def expect_shown(test, note, window, profile, why):
    h.poll(lambda: test.desktop.is_viewable(window), 10, message="the note showing (%s)" % why)
    test.assertTrue(note.running(), "the note ended (%s)" % why)
    h.poll(lambda: profile.value("State", "Window") == "0", 5, message='"Window" 0 in the store (%s)' % why)


class CloseWithTrayTest(h.E2ETestCase):

    def test_a_close_request_hides_the_note_to_the_tray(self):
        for name, close in CLOSERS:
            with self.subTest(name):
                profile = self.profile()
                note = self.start_note(profile)
                window = note.window()
                note.tray_icon()
                place = note.settled_geometry()
                self.desktop.activate(window)
                close(self.desktop, window)
                self.expect_hidden_then_restored_by_tray(note, window, profile, place)
                note.stop()


class CloseWithoutTrayTest(h.E2ETestCase):
    tray = False

    def test_a_close_request_leaves_the_note_where_it_is(self):
        for name, close in CLOSERS:
            with self.subTest(name):
                profile = self.profile()
                note = self.start_note(profile)
                window = note.window()
                place = note.settled_geometry()
                self.desktop.activate(window)
                close(self.desktop, window)
                time.sleep(1.0)  # the window manager's turn: a hide would come now
                self.assertTrue(note.running(), "the note ended on %s" % name)
                self.assertTrue(self.desktop.is_viewable(window), "%s without a tray hid the note" % name)
                self.assertEqual(note.settled_geometry(), place, "the note moved")
                self.assertEqual(profile.value("State", "Window"), "0", '"Window" changed')
                note.stop()


class EmbeddingTrayComesAndGoesTest(h.E2ETestCase):
    tray = False  # each test starts and stops trayer itself

    def setUp(self):
        super().setUp()
        self.addCleanup(self.desktop.stop_tray)

    def test_trayer_started_after_the_note_gets_a_working_icon(self):
        profile = self.profile()
        note = self.start_note(profile)
        window = note.window()
        place = note.settled_geometry()
        self.desktop.start_tray()
        note.tray_icon()
        hide_by_minimise_spot(self, note, window, profile)
        self.expect_hidden_then_restored_by_tray(note, window, profile, place)

    def test_the_hidden_note_shows_when_trayer_goes_away(self):
        self.desktop.start_tray()
        profile = self.profile()
        note = self.start_note(profile)
        window = note.window()
        place = note.settled_geometry()
        note.tray_icon()
        hide_by_minimise_spot(self, note, window, profile)
        self.desktop.stop_tray()
        expect_shown(self, note, window, profile, "trayer gone")
        self.assertEqual(note.settled_geometry(), place, "the note came back at another place")

        # A tray that comes back gets the icon again.
        self.desktop.start_tray()
        note.tray_icon()
        hide_by_minimise_spot(self, note, window, profile)
        self.expect_hidden_then_restored_by_tray(note, window, profile, place)


class PrivateBusTestCase(h.E2ETestCase):
    """A private session bus for each test, no embedding tray."""
    tray = False

    @classmethod
    def setUpClass(cls):
        cls.python = sn.gi_python()
        if not cls.python:
            raise h.unittest.SkipTest("no Python with PyGObject (python3-gi) for the StatusNotifierWatcher")
        super().setUpClass()

    def setUp(self):
        super().setUp()
        self.root = h._temp_root()
        self.addCleanup(h.shutil.rmtree, self.root, True)
        log = os.path.join(self.root, "bus.log")
        self.bus, self.address = h.start_session_bus(log)
        self.addCleanup(h.stop, self.bus)
        self.watcher = None

    def start_watcher(self, *options):
        log = os.path.join(self.root, "watcher-%d.log" % time.monotonic_ns())
        self.watcher_log = log
        self.watcher = h.spawn([self.python, sn.__file__, "watcher"] + list(options),
                               env=h.clean_env(DBUS_SESSION_BUS_ADDRESS=self.address), log=log)
        self.addCleanup(h.stop, self.watcher)

        def said():
            with open(log) as f:
                return f.read()

        def ready():
            if self.watcher.poll() is not None:
                raise AssertionError("the watcher ended: " + said())
            return "ready" in said()
        h.poll(ready, 15, message="the StatusNotifierWatcher on the bus")

    def call(self, dest, path, interface, method, signature=None, args=(), timeout=10):
        return sn.call(self.python, self.address, dest, path, interface, method, signature, args, timeout)



class StatusNotifierHostTest(PrivateBusTestCase):
    """A minimal StatusNotifierWatcher with a registered host."""

    def start(self, host_first=False):
        """The note on the private bus and the host (by default after the
        note); returns the note, its window, its profile and the bus name of
        its item."""
        h.stop(self.watcher)
        if host_first:
            self.start_watcher()
        profile = self.profile()
        note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=self.address)
        window = note.window()
        if not host_first:
            self.start_watcher()

        def item():
            items = sn.get_property(self.python, self.address, sn.WATCHER, sn.WATCHER_PATH, sn.WATCHER,
                                    "RegisteredStatusNotifierItems")
            return sn.item_address(items[0]) if items else None
        service = h.poll(item, 10, interval=0.2, message="the note's item registered with the watcher")
        return note, window, profile, service

    def item_property(self, service, name):
        return sn.get_property(self.python, self.address, service[0], service[1], sn.ITEM, name)

    def test_activate_and_middle_click_restore_the_hidden_note(self):
        for method in ("Activate", "SecondaryActivate"):
            with self.subTest(method):
                note, window, profile, service = self.start()
                place = note.settled_geometry()
                hide_by_minimise_spot(self, note, window, profile)
                reply = self.call(*service, sn.ITEM, method, "(ii)", [0, 0])
                self.assertEqual(reply, [], "%s failed: %r" % (method, reply))
                expect_shown(self, note, window, profile, method)
                self.assertEqual(note.settled_geometry(), place, "the note came back at another place")
                note.stop()
                h.stop(self.watcher)

    def test_context_menu_returns_at_once_and_opens_the_menu(self):
        for host_first in (False, True):
            with self.subTest(host_first=host_first):
                self.check_context_menu(*self.start(host_first))

    def check_context_menu(self, note, window, profile, service):
        before = set(note.windows())
        # While the menu is open the call must have returned: a tray waits for it.
        reply = self.call(*service, sn.ITEM, "ContextMenu", "(ii)", [500, 700], timeout=5)
        self.assertEqual(reply, [], "ContextMenu did not return while the menu was open: %r" % (reply,))
        menu = h.poll(lambda: sorted(set(note.windows()) - before), 5, message="the menu opening")
        self.assertEqual(len(menu), 1, "more than a menu opened: %r" % note.titles())
        self.desktop.key("Escape")
        h.poll(lambda: not self.desktop.is_viewable(menu[0]), 5, message="the menu closing")
        self.assertTrue(note.running())
        note.stop()

    def test_the_icon_holds_every_size(self):
        for host_first in (False, True):
            with self.subTest(host_first=host_first):
                note, window, profile, service = self.start(host_first)
                self.check_icon_sizes(service)
                note.stop()

    def check_icon_sizes(self, service):
        pixmaps = self.item_property(service, "IconPixmap")
        sizes = sorted((w, h_) for w, h_, _ in pixmaps)
        for size in (16, 32, 48, 256):
            self.assertIn((size, size), sizes, "the item's icon lacks %d x %d" % (size, size))
        for w, h_, data in pixmaps:
            pixels = sn.pixmap_bytes(data)
            self.assertEqual(len(pixels), w * h_ * 4, "%d x %d: not ARGB32 pixels" % (w, h_))
            opaque = sum(1 for i in range(0, len(pixels), 4) if pixels[i] == 255)
            self.assertGreater(opaque, w * h_ // 4, "%d x %d: the picture is (nearly) empty" % (w, h_))

    def test_the_exported_menu_is_the_notes_menu(self):
        note, window, profile, service = self.start()
        path = self.item_property(service, "Menu")
        self.assertNotEqual(path, "/NO_DBUSMENU", "the item exports no menu")
        self.assertFalse(self.item_property(service, "ItemIsMenu"), "a click would open the menu, not the note")
        reply = self.call(service[0], path, sn.MENU, "GetLayout", "(iias)", [0, -1, []])
        self.assertNotIn("error", reply if isinstance(reply, dict) else {}, reply)
        _, (root_id, _, children) = reply
        entries = [(child_id, props.get("label") if props.get("type") != "separator" else None)
                   for child_id, props, _ in children]
        self.assertEqual([label for _, label in entries], MENU_ENTRIES)

        # Choosing Info there runs the note's own command.
        info = dict((label, child_id) for child_id, label in entries)["Info"]
        self.call(service[0], path, sn.MENU, "Event", "(isvu)", [info, "clicked", {"variant": ["s", ""]}, 0])
        with open(os.path.join(h.PROGRAM_DIR, "help", "info.htm"), encoding="utf-8") as f:
            title = html.unescape(re.search(r"<title>(.*?)</title>", f.read(), re.S | re.I).group(1).strip())
        note.window_titled(title)

    def test_the_hidden_note_shows_when_the_host_goes_away(self):
        note, window, profile, service = self.start()
        place = note.settled_geometry()
        hide_by_minimise_spot(self, note, window, profile)
        h.stop(self.watcher)
        expect_shown(self, note, window, profile, "the watcher gone")
        self.assertEqual(note.settled_geometry(), place, "the note came back at another place")


class AppIndicatorLikeHostTest(PrivateBusTestCase):
    """A watcher that reads a new item the way GNOME's AppIndicator extension
    does, in the order in which the extension drops an item registered by a
    bus name."""

    def registered(self, timeout=10):
        def item():
            if self.watcher.poll() is not None:
                raise AssertionError("the watcher ended")
            with open(self.watcher_log) as f:
                item.last = f.read()
            if "dropped" in item.last:
                raise AssertionError("the host dropped the note's item: " + item.last)
            items = sn.get_property(self.python, self.address, sn.WATCHER, sn.WATCHER_PATH, sn.WATCHER,
                                    "RegisteredStatusNotifierItems")
            return sn.item_address(items[0]) if items else None
        item.last = None
        return h.poll(item, timeout, interval=0.2, message="the note's item taken by the host")

    def test_the_item_is_taken_whenever_the_host_starts(self):
        # The host before the note, after it, and a host that restarts (a new
        # owner of the watcher's name, as when GNOME Shell restarts).
        for host_first in (True, False):
            with self.subTest(host_first=host_first):
                h.stop(self.watcher)
                if host_first:
                    self.start_watcher("--like-appindicator")
                profile = self.profile()
                note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=self.address)
                window = note.window()
                if not host_first:
                    self.start_watcher("--like-appindicator")
                service = self.registered()
                self.assertEqual(sn.get_property(self.python, self.address, *service, sn.ITEM, "Id"), "Notavo")

                h.stop(self.watcher)
                self.start_watcher("--like-appindicator")
                service = self.registered()
                # The restarted host's item works: it brings the hidden note back.
                place = note.settled_geometry()
                hide_by_minimise_spot(self, note, window, profile)
                self.assertEqual(self.call(*service, sn.ITEM, "Activate", "(ii)", [0, 0]), [])
                expect_shown(self, note, window, profile, "Activate after the host restarted")
                self.assertEqual(note.settled_geometry(), place, "the note came back at another place")
                note.stop()
                h.stop(self.watcher)


class XfceStatusTrayTest(PrivateBusTestCase):
    """XFCE's panel with only its status tray, a StatusNotifierItem host that
    draws the item's menu itself."""

    PANEL_CONFIG = os.path.join(h.SOURCE_DIR, "tests", "data", "xfce", "xfce4-panel.xml")

    @classmethod
    def setUpClass(cls):
        if not h.shutil.which("xfce4-panel"):
            raise h.unittest.SkipTest("xfce4-panel is not installed")
        super().setUpClass()

    def start(self):
        # The panel reads its layout through xfconfd, which the bus starts
        # with the bus's own environment: so the bus gets the panel's HOME.
        home = os.path.join(self.root, "panel-home")
        channel = os.path.join(home, ".config", "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channel)
        h.shutil.copy(self.PANEL_CONFIG, channel)
        h.stop(self.bus)
        log = os.path.join(self.root, "panel-bus.log")
        self.bus, self.address = h.start_session_bus(log, env=h.clean_env(HOME=home,
                                                                         XDG_CONFIG_HOME=os.path.join(home, ".config")))
        self.addCleanup(h.stop, self.bus)
        panel = h.spawn(["xfce4-panel", "--disable-wm-check"],
                        env=self.desktop.env(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                                             DBUS_SESSION_BUS_ADDRESS=self.address),
                        log=os.path.join(self.root, "panel.log"))
        self.addCleanup(h.stop, panel)
        bar = h.poll(lambda: self.desktop.search("--onlyvisible", "--class", "xfce4-panel"), 20,
                     message="xfce4-panel on screen")[0]

        profile = self.profile()
        note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=self.address)
        window = note.window()
        h.poll(lambda: sn.get_property(self.python, self.address, sn.WATCHER, sn.WATCHER_PATH, sn.WATCHER,
                                       "RegisteredStatusNotifierItems"), 15, interval=0.2,
               message="the note's item in the status tray")
        g = self.desktop.geometry(bar)
        # The status tray is the panel's only plugin; the note's is its only icon.
        icon = (g.x + 12, g.y + g.h // 2)
        return note, window, profile, icon

    def test_right_click_shows_the_notes_menu_and_a_click_restores(self):
        note, window, profile, icon = self.start()
        self.desktop.click(*icon, button=3)
        time.sleep(1.0)  # the panel asks the note for the menu's entries
        # Info, the note's third entry; the panel's own menu has none such.
        self.desktop.key("Down", "Down", "Down", "Return")
        with open(os.path.join(h.PROGRAM_DIR, "help", "info.htm"), encoding="utf-8") as f:
            title = html.unescape(re.search(r"<title>(.*?)</title>", f.read(), re.S | re.I).group(1).strip())
        note.window_titled(title)

        place = note.settled_geometry()
        hide_by_minimise_spot(self, note, window, profile)
        self.desktop.click(*icon, button=1)
        expect_shown(self, note, window, profile, "a click in the status tray")
        self.assertEqual(note.settled_geometry(), place, "the note came back at another place")


if __name__ == "__main__":
    h.main()
