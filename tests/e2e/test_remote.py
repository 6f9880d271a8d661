"""The note reached from outside: the command line, the session bus, and
another program writing its settings file. Each test runs its own session bus
(dbus-daemon) and hands it to the note through DBUS_SESSION_BUS_ADDRESS."""

import os
import shutil
import tempfile
import time

import harness as h
import checks
import statusnotifier
from remote import SERVICE, PATH, BusHelpers, NoteLooks, ini_text, stored_list, text_file

# Messages that a careless writer or reader would change: non-ASCII text,
# commas (a list to the INI reader), leading and trailing blanks, quotes,
# backslashes, a comment sign, an equals sign.
AWKWARD = ["  two leading spaces", "milk, bread, eggs", "caf\u00e9 \u2615 \u2014 \u00fcber \u65e5\u672c",
           "\"quoted\" and \\backslash\\", "; not a comment", "a=b", "trailing blank "]


class RemoteTest(BusHelpers, NoteLooks, h.E2ETestCase):

    # --- the command line ----------------------------------------------------

    def test_add_while_the_note_runs_shows_it_and_stores_it(self):
        text = "Call Ana, then Jos\u00e9"
        wanted = self.reference(stored_list(["first", "second", text], index=3))
        profile = self.profile()
        profile.write_settings(stored_list(["first", "second"]))
        bus = self.session_bus(profile)
        note = self.start_on_bus(profile, bus)
        checks.wait_credit_gone(self, note)
        self.assertNotEqual(self.looks(note), wanted)

        done = self.command(profile, "--add", text, bus=bus)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
        self.wait_look(note, wanted, ("labMessageCount", "labMessage"), 5, "the note showing the new message")
        self.assertEqual(profile.value("Messages", "Count"), "3")
        self.assertEqual(profile.value("State", "MessageIndex"), "3")
        # The file holds it, as the store reads it with no note running.
        note.stop()
        listed = self.command(profile, "--list", bus=bus)
        self.assertEqual(listed.stdout, "first\nsecond\n%s\n" % text)

    def test_list_export_and_import_round_trip(self):
        for running in (True, False):
            with self.subTest(note_running=running):
                profile = self.profile()
                profile.write_settings(stored_list(["old one", "old two"]))
                bus = self.session_bus(profile)
                note = self.start_on_bus(profile, bus) if running else None
                source = text_file(profile, "in.txt", AWKWARD)

                # Without --yes the terminal is asked; "n" keeps the list.
                refused = self.command(profile, "--import", source, bus=bus, stdin=b"n\n")
                self.assertEqual(refused.returncode, 1, refused.stderr)
                self.assertIn("Replace the 2 stored messages with the %d of" % len(AWKWARD), refused.stderr)
                self.assertEqual(self.command(profile, "--list", bus=bus).stdout, "old one\nold two\n")

                accepted = self.command(profile, "--import", source, bus=bus, stdin=b"y\n")
                self.assertEqual(accepted.returncode, 0, accepted.stderr)
                listed = self.command(profile, "--list", bus=bus)
                self.assertEqual((listed.returncode, listed.stdout), (0, "".join(m + "\n" for m in AWKWARD)))

                out = os.path.join(profile.root, "out.txt")
                exported = self.command(profile, "--export", out, bus=bus)
                self.assertEqual(exported.returncode, 0, exported.stderr)
                with open(source, "rb") as a, open(out, "rb") as b:
                    self.assertEqual(b.read(), a.read())

                # --yes answers for the terminal; the exported file comes back whole.
                self.assertEqual(self.command(profile, "--import", text_file(profile, "short.txt", ["x"]),
                                              "--yes", bus=bus).returncode, 0)
                self.assertEqual(self.command(profile, "--import", out, "--yes", bus=bus).returncode, 0)
                self.assertEqual(self.command(profile, "--list", bus=bus).stdout, "".join(m + "\n" for m in AWKWARD))
                if note:
                    self.assertTrue(note.running())
                    note.stop()

    def test_import_refuses_what_is_not_a_list_and_keeps_the_old_one(self):
        profile = self.profile()
        profile.write_settings(stored_list(["kept"]))
        bad = {
            "not UTF-8": b"caf\xe9\n",
            "101 messages": "".join("m%d\n" % i for i in range(101)).encode(),
            "missing": None,
        }
        for name, content in bad.items():
            with self.subTest(name):
                path = os.path.join(profile.root, name)
                if content is not None:
                    with open(path, "wb") as f:
                        f.write(content)
                done = self.command(profile, "--import", path, "--yes")
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertTrue(done.stderr.startswith("notavo: "), done.stderr)
                self.assertEqual(self.command(profile, "--list").stdout, "kept\n")

    def test_each_writer_keeps_to_the_length_of_one_message(self):
        limit = "A message holds at most 2000 characters."
        kept = ["kept one", "kept two"]
        # name: (text, whether it is a message). Tabs and quotes grow as the
        # file escapes them; a character beyond the BMP takes two UTF-16 units.
        texts = {
            "2000 characters": ("x" * 2000, True),
            "2001 characters": ("x" * 2001, False),
            "2000 tabs and quotes": ('\t"' * 1000, True),
            "2001 tabs and quotes": ('\t"' * 1000 + '"', False),
            "2000 characters beyond the BMP": ("\U0001F4DD" * 2000, True),
            "2001 characters beyond the BMP": ("\U0001F4DD" * 2001, False),
        }
        with_note = self.profile()
        with_note.write_settings(stored_list(kept))
        bus = self.session_bus(with_note)
        self.start_on_bus(with_note, bus)
        alone = self.profile()
        alone.write_settings(stored_list(kept))
        empty = self.session_bus(alone)

        def add_message(text):
            number, error = self.add_on_bus(with_note, bus, text)
            if error:
                self.assertIn("io.notavo.Notavo.Error.InvalidMessage", error)
            return number is not None, error or ""

        def command(profile, bus, *args):
            def run(text):
                done = self.command(profile, *[text if a is None else a for a in args], bus=bus)
                if done.returncode:
                    self.assertEqual(done.returncode, 1)
                    self.assertTrue(done.stderr.startswith("notavo: ") and done.stderr.count("\n") == 1, done.stderr)
                return done.returncode == 0, done.stderr
            return run

        def import_between(text):
            source = text_file(alone, "import.txt", ["first line", text, "last line"])
            succeeded, said = command(alone, empty, "--import", source, "--yes")(text)
            self.assertTrue(succeeded or "Nothing was imported" in said, said)
            return succeeded, said

        # name: (the profile, its bus, the writer, the list after it wrote text)
        writers = {
            "AddMessage": (with_note, bus, add_message, lambda before, text: before + [text]),
            "--add through the note": (with_note, bus, command(with_note, bus, "--add", None),
                                       lambda before, text: before + [text]),
            "--add": (alone, empty, command(alone, empty, "--add", None), lambda before, text: before + [text]),
            "--import": (alone, empty, import_between, lambda before, text: ["first line", text, "last line"]),
        }
        for writer, (profile, on, write, after) in writers.items():
            for name, (text, fits) in texts.items():
                with self.subTest(writer=writer, text=name):
                    before = self.command(profile, "--list", bus=on).stdout.split("\n")[:-1]
                    in_file = dict(profile.settings().items("Messages"))
                    succeeded, said = write(text)
                    listed = self.command(profile, "--list", bus=on).stdout.split("\n")[:-1]
                    if fits:
                        self.assertTrue(succeeded, said)
                        self.assertEqual(listed, after(before, text))
                    else:
                        self.assertFalse(succeeded, "a message of %s was taken" % name)
                        self.assertIn(limit, said)
                        self.assertEqual(listed, before)
                        self.assertEqual(dict(profile.settings().items("Messages")), in_file)

    def test_toggle_twice_hides_and_shows_the_note(self):
        profile = self.profile()
        bus = self.session_bus(profile)
        note = self.start_on_bus(profile, bus)
        window = note.window()
        place = note.settled_geometry()
        h.poll(lambda: profile.value("State", "Window") == "0", 5, message='"Window" 0 in the store')

        self.assertEqual(self.command(profile, "--toggle", bus=bus).returncode, 0)
        h.poll(lambda: not self.desktop.is_viewable(window), 5, message="the note hiding")
        h.poll(lambda: profile.value("State", "Window") == "1", 5, message='"Window" 1 in the store')

        self.assertEqual(self.command(profile, "--toggle", bus=bus).returncode, 0)
        h.poll(lambda: self.desktop.is_viewable(window), 5, message="the note coming back")
        self.assertEqual(note.settled_geometry(), place)
        h.poll(lambda: profile.value("State", "Window") == "0", 5, message='"Window" 0 in the store')
        self.assertEqual(len(self.desktop.search("--all", "--onlyvisible", "--name", "^Notavo$")), 1,
                         "a second note came up")

    def test_commands_with_no_note_running(self):
        profile = self.profile()
        bus = self.session_bus(profile)
        for args in (["--hide"], ["--next"], ["--previous"]):
            done = self.command(profile, *args, bus=bus)
            self.assertEqual(done.returncode, 1, args)
            self.assertEqual(done.stderr, "notavo: no note answers on the session bus; is it running?\n")
        self.assertEqual(self.command(profile, "--list", bus=bus).stdout, "")
        self.assertFalse(os.path.exists(profile.settings_path), "a question wrote the settings")

    def test_add_with_no_note_running_shows_at_the_next_start(self):
        wanted = self.reference(stored_list(["first", "second", ", new one"], index=3))
        profile = self.profile()
        profile.write_settings(stored_list(["first", "second"]))
        bus = self.session_bus(profile)

        done = self.command(profile, "--add", ", new one", bus=bus)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(profile.value("Messages", "Count"), "3")
        self.assertEqual(self.command(profile, "--list", bus=bus).stdout, "first\nsecond\n, new one\n")

        note = self.start_on_bus(profile, bus)
        checks.wait_credit_gone(self, note)
        self.wait_look(note, wanted, ("labMessageCount", "labMessage"), 3, "the note showing the added message")

    def test_show_and_toggle_start_the_note_when_none_runs(self):
        # The second press: --show keeps the one note on screen, --toggle hides it.
        for command, shown_after in (("--show", 1), ("--toggle", 0)):
            with self.subTest(command):
                profile = self.profile()
                bus = self.session_bus(profile)
                note = self.start_note(profile, args=[command], DBUS_SESSION_BUS_ADDRESS=bus.address)
                self.assertEqual(note.geometry().w, h.NOTE_W)
                # The note it became answers on the bus: the next press of the key reaches it.
                h.poll(lambda: self.call(profile, bus, "Messages", check=False)[0] == 0, 10,
                       message="the started note on the bus")
                self.assertEqual(self.command(profile, command, bus=bus).returncode, 0)
                self.assertTrue(note.running())
                h.poll(lambda: len(self.desktop.search("--all", "--onlyvisible", "--name", "^Notavo$")) == shown_after,
                       5, message="%d note on screen" % shown_after)
                note.stop()

    def test_add_past_100_is_refused(self):
        profile = self.profile()
        full = ["message %d" % i for i in range(1, 101)]
        profile.write_settings(stored_list(full))
        bus = self.session_bus(profile)
        before = profile.snapshot()
        full_line = "notavo: The note holds at most 100 messages. Remove one before adding another.\n"

        done = self.command(profile, "--add", "one more", bus=bus)
        self.assertEqual((done.returncode, done.stderr), (1, full_line))
        # The writers' lock file, made for the look at the list, holds nothing.
        after = profile.snapshot()
        self.assertEqual(after.pop("Notavo/Notavo.conf.writer", (b"",))[0], b"")
        self.assertEqual(after, before)

        self.start_on_bus(profile, bus)
        status, _, err = self.call(profile, bus, "AddMessage", "one more", check=False)
        self.assertNotEqual(status, 0)
        self.assertIn("io.notavo.Notavo.Error.ListFull", err)
        self.assertIn("The note holds at most 100 messages", err)
        done = self.command(profile, "--add", "one more", bus=bus)
        self.assertEqual((done.returncode, done.stderr), (1, full_line))
        self.assertEqual(profile.value("Messages", "Count"), "100")
        self.assertIsNone(profile.value("Messages", "101"))

    # --- the session bus -----------------------------------------------------

    def test_each_method_over_the_bus(self):
        profile = self.profile()
        profile.write_settings(stored_list(["a", "b"]))
        bus = self.session_bus(profile)
        note = self.start_on_bus(profile, bus)
        window = note.window()

        _, xml, _ = self.gdbus(profile, bus, "introspect", "--session", "--dest", SERVICE, "--object-path", PATH)
        for member in ("Show", "Hide", "Toggle", "Next", "Previous", "AddMessage", "Messages", "Changed"):
            self.assertIn(member, xml)

        monitor_log = os.path.join(profile.root, "monitor.log")
        monitor = h.spawn(["gdbus", "monitor", "--session", "--dest", SERVICE],
                          env=profile.env(self.desktop, DBUS_SESSION_BUS_ADDRESS=bus.address), log=monitor_log)
        self.addCleanup(h.stop, monitor)
        time.sleep(0.5)  # the monitor subscribing

        def stored_index():
            return profile.value("State", "MessageIndex")

        def hidden():
            return not self.desktop.is_viewable(window)

        def shown():
            return self.desktop.is_viewable(window)

        steps = [
            # method, arguments, reply, what then holds
            ("Next", [], "()", lambda: stored_index() == "2"),
            ("Previous", [], "()", lambda: stored_index() == "1"),
            ("AddMessage", ["c, with comma"], "(3,)", lambda: profile.value("Messages", "3") is not None),
            ("Messages", [], "(['a', 'b', 'c, with comma'],)", lambda: True),
            ("Hide", [], "(true, '')", hidden),
            ("Show", [], "()", shown),
            ("Toggle", [], "(false, '')", hidden),
            ("Toggle", [], "(true, '')", shown),
        ]
        done = []
        for method, args, reply, then in steps:
            _, out, _ = self.call(profile, bus, method, *args)
            self.assertEqual(out, reply, method)
            h.poll(then, 5, message="the effect of %s%r" % (method, tuple(args)) + " after %r" % (done,))
            done.append(method)
            # The window manager minimises and maps the window on its own
            # time; the next step starts from a window at rest.
            time.sleep(0.3)

        for refused, name in (("", "InvalidMessage"), ("two\nlines", "InvalidMessage")):
            status, _, err = self.call(profile, bus, "AddMessage", refused, check=False)
            self.assertNotEqual(status, 0)
            self.assertIn("io.notavo.Notavo.Error." + name, err)

        def signals():
            with open(monitor_log, errors="replace") as f:
                signals.last = f.read()
            return "Changed (2, 2)" in signals.last and "Changed (3, 3)" in signals.last
        signals.last = None
        h.poll(signals, 5, message="the Changed signals")
        self.assertEqual(profile.value("Messages", "Count"), "3")

    def test_plain_second_start_shows_the_box_and_tells_the_note_nothing(self):
        profile = self.profile()
        bus = self.session_bus(profile)
        first = self.start_on_bus(profile, bus)
        window = first.window()
        h.poll(lambda: profile.value("State", "Window") == "0", 5, message="the first copy storing its state")
        place = first.geometry()
        before = profile.snapshot()

        second = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=bus.address)
        box = h.poll(lambda: second.windows(), 15, message="a box of the second copy")[0]
        self.assertEqual(self.desktop.window_name(box), "Notavo")
        self.assertNotEqual(self.desktop.geometry(box)[2:], (h.NOTE_W, h.NOTE_H))
        self.desktop.activate(box)
        self.desktop.key("Return")
        self.assertEqual(second.wait_exit(10), 0)

        self.assertEqual(profile.snapshot(), before, "the second copy changed the settings")
        self.assertTrue(self.desktop.is_viewable(window))
        self.assertEqual(first.geometry(), place)
        # The first copy still answers, and is still the only one on the bus.
        self.assertEqual(self.call(profile, bus, "Messages")[1], "(@as [],)")

    # --- following the settings file -----------------------------------------

    def test_the_note_follows_its_file_changed_by_another_program(self):
        new_list = stored_list(["one", "two", "three"], index=2)

        def rename_over(path, text):
            # As sync tools and careful editors write: a new file renamed over.
            fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path))
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(text)
            os.rename(temporary, path)

        def rewrite_in_place(path, text):
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

        wanted = self.reference(new_list)
        for writer in (rename_over, rewrite_in_place):
            with self.subTest(writer.__name__):
                profile = self.profile()
                profile.write_settings(stored_list(["one", "two"]))
                note = self.start_note(profile)
                note.window()
                h.poll(lambda: profile.value("State", "Window") == "0", 5, message="the note storing its state")
                self.assertNotEqual(self.looks(note)["labMessageCount"], wanted["labMessageCount"])

                text = ini_text(new_list)
                written = time.monotonic()
                writer(profile.settings_path, text)
                self.wait_look(note, wanted, ("labMessageCount",), 1.0 - (time.monotonic() - written),
                               "the note showing the new count line within a second")
                checks.wait_credit_gone(self, note)
                self.wait_look(note, wanted, ("labMessage",), 2, "the note showing message 2")
                note.stop()

    def test_the_note_follows_its_file_wherever_its_folder_goes(self):
        new_list = stored_list(["nieuw een", "nieuw twee", "nieuw drie"], index=3)

        def folder_deleted_and_made_again(profile):
            folder = os.path.dirname(profile.settings_path)
            shutil.rmtree(folder)
            # A sync tool that puts the folder back a moment later.
            time.sleep(0.5)
            profile.write_settings(new_list)

        def written_through_a_link(profile):
            # The file is a link into a synced folder, where a sync tool
            # deletes the old file and, a moment later, renames in a new one.
            synced = os.path.join(profile.root, "synced")
            os.remove(os.path.join(synced, "Notavo.conf"))
            time.sleep(0.5)
            fd, temporary = tempfile.mkstemp(dir=synced)
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(ini_text(new_list))
            os.rename(temporary, os.path.join(synced, "Notavo.conf"))

        wanted = self.reference(new_list)
        for change in (folder_deleted_and_made_again, written_through_a_link):
            with self.subTest(change.__name__):
                profile = self.profile()
                profile.write_settings(stored_list(["oud"]))
                if change is written_through_a_link:
                    synced = os.path.join(profile.root, "synced")
                    os.makedirs(synced)
                    os.rename(profile.settings_path, os.path.join(synced, "Notavo.conf"))
                    os.symlink(os.path.join(synced, "Notavo.conf"), profile.settings_path)
                note = self.start_note(profile)
                note.window()
                checks.wait_credit_gone(self, note)
                h.poll(lambda: profile.value("State", "Window") == "0", 5, message="the note storing its state")
                self.assertNotEqual(self.looks(note), wanted)

                change(profile)
                # The new file is taken once it has settled, half a second after its write.
                self.wait_look(note, wanted, ("labMessageCount", "labMessage"), 2.5,
                               "the note showing the new list within a second or two")
                if change is written_through_a_link:
                    self.assertTrue(os.path.islink(profile.settings_path), "the note's writes replaced the link")
                note.stop()


class RemoteWithoutTrayTest(BusHelpers, h.E2ETestCase):
    tray = False

    def test_hide_without_a_tray_leaves_the_note_and_says_so(self):
        profile = self.profile()
        bus = self.session_bus(profile)
        note = self.start_on_bus(profile, bus)
        window = note.window()

        done = self.command(profile, "--hide", bus=bus)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "notavo: The desktop has no notification area to bring the note back "
                                      "from, so the note stays on screen.\n")
        _, out, _ = self.call(profile, bus, "Hide")
        self.assertTrue(out.startswith("(false, 'The desktop has no notification area"), out)
        time.sleep(0.3)
        self.assertTrue(self.desktop.is_viewable(window))

    def test_a_name_held_by_another_program_is_taken_once_it_is_free(self):
        profile = self.profile()
        profile.write_settings(stored_list(["first", "second"]))
        bus = self.session_bus(profile)
        # Another program holds the note's name on the bus, without queueing.
        python = statusnotifier.gi_python()
        if not python:
            self.skipTest("no Python with PyGObject (python3-gi) to hold a bus name")
        holder = h.spawn([python, "-c", NAME_HOLDER, SERVICE],
                         env=profile.env(self.desktop, DBUS_SESSION_BUS_ADDRESS=bus.address),
                         log=os.path.join(profile.root, "holder.log"))
        holder.log = os.path.join(profile.root, "holder.log")
        self._programs.append(holder)
        h.poll(lambda: self.gdbus(profile, bus, "call", "--session", "--dest", "org.freedesktop.DBus",
                                  "--object-path", "/org/freedesktop/DBus", "--method",
                                  "org.freedesktop.DBus.GetConnectionUnixProcessID", SERVICE,
                                  check=False)[1] == "(uint32 %d,)" % holder.pid, 10, message="the name held")

        note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=bus.address)
        note.window()
        h.poll(lambda: "as soon as it is free" in note.output(), 10, message="the note saying the name is taken")
        done = self.command(profile, "--next", bus=bus)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "notavo: the name %s on the session bus belongs to another program "
                                      "(process %d), which does not answer as a note does\n" % (SERVICE, holder.pid))

        h.stop(holder)
        self._programs.remove(holder)
        h.poll(lambda: self.call(profile, bus, "Messages", check=False)[1] == "(['first', 'second'],)", 2,
               message="the note answering once the name is free")
        self.assertEqual(note.output().count("as soon as it is free"), 1)


# Takes a name on the session bus and keeps it until it is ended.
NAME_HOLDER = """
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", (sys.argv[1], 4)), None, Gio.DBusCallFlags.NONE, -1, None)
GLib.MainLoop().run()
"""


if __name__ == "__main__":
    h.main()
