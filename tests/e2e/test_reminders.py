"""Reminders from the command line and the session bus: what is set is what
--reminders and Reminders() give back, with the note running or not, and a
rule that is not one is refused with the reason."""

import datetime
import os
import re
import time

import checks
import harness as h
from test_remote import BusHelpers, stored_list

# A zone with a half-hour offset and no change of the clocks: a time printed
# in the wrong zone, or an offset dropped, shows at once.
ZONE = "Asia/Kolkata"
OFFSET = datetime.timezone(datetime.timedelta(hours=5, minutes=30))


def next_at(hour, minute):
    """The next hour:minute after now in ZONE."""
    now = datetime.datetime.now(OFFSET)
    at = now.replace(hour=hour, minute=minute, second=0, microsecond=0)
    return at if at > now else at + datetime.timedelta(days=1)


class RemindersTest(BusHelpers, h.E2ETestCase):

    def run_command(self, profile, *args, bus=None):
        return self.command(profile, *args, bus=bus, TZ=ZONE)

    def expected_lines(self):
        """--reminders after the steps below, computed here."""
        daily = next_at(9, 0).strftime("%Y-%m-%d %H:%M")
        return ["2\tdaily 09:00\t%s\tsecond" % daily,
                # A tab in a message is a blank here: the fields stay four.
                "3\t2026-01-01 09:00\t2026-01-01 09:00 due\tpast one"]

    def set_up_reminders(self, profile, bus=None):
        for args in (["--remind", "2", "Daily 9:00"],
                     ["--add", "past\tone", "--at", "2026-01-01 09:00"],
                     ["--add", "later", "--at", "in 2h"],
                     ["--remind", "4", "off"],
                     ["--rotate", "90 min"]):
            done = self.run_command(profile, *args, bus=bus)
            self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""), args)

    def test_command_line_round_trip(self):
        for running in (False, True):
            with self.subTest(note_running=running):
                profile = self.profile()
                profile.write_settings(stored_list(["first", "second"]))
                bus = self.session_bus(profile)
                note = None
                if running:
                    note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=bus.address, TZ=ZONE)
                    note.window()
                    h.poll(lambda: self.call(profile, bus, "Messages", check=False)[0] == 0, 10,
                           message="the note on the bus")
                listed = self.run_command(profile, "--reminders", bus=bus)
                self.assertEqual((listed.returncode, listed.stdout, listed.stderr), (0, "", ""))

                self.set_up_reminders(profile, bus)
                listed = self.run_command(profile, "--reminders", bus=bus)
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertEqual(listed.stdout.splitlines(), self.expected_lines())
                self.assertEqual(self.run_command(profile, "--list", bus=bus).stdout,
                                 "first\nsecond\npast\tone\nlater\n")
                # In the file, as a hand edit or an older copy finds it.
                self.assertEqual(profile.value("Reminders", "Count"), "2")
                self.assertEqual(profile.value("Messages", "Rotation"), "90m")
                if note:
                    self.assertTrue(note.running(), note.output())
                    note.stop()

    def test_refusals(self):
        profile = self.profile()
        profile.write_settings(stored_list(["only"]))
        usage = {
            ("--remind", "1", "weekly mox 09:00"): "notavo: 'weekly mox 09:00' is not a reminder: unknown day 'mox'",
            ("--add", "x", "--at", "tomorrow"): "notavo: 'tomorrow' is not a reminder",
            ("--rotate", "1s"): "notavo: '1s' is not a rotation",
            ("--at", "16:30"): "notavo: --at RULE goes with --add TEXT",
        }
        for args, line in usage.items():
            with self.subTest(args=args):
                done = self.run_command(profile, *args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertTrue(done.stderr.startswith(line), done.stderr)
                self.assertIn("Usage: notavo", done.stderr)
        done = self.run_command(profile, "--remind", "2", "16:30")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "notavo: there is no message 2; notavo --list shows the 1 there are\n")
        # Nothing was written by any of them.
        self.assertIsNone(profile.value("Reminders", "Count"))
        self.assertIsNone(profile.value("Messages", "Rotation"))
        self.assertEqual(self.run_command(profile, "--list").stdout, "only\n")

    def test_bus_methods(self):
        profile = self.profile()
        profile.write_settings(stored_list(["first", "second"]))
        bus = self.session_bus(profile)
        note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=bus.address, TZ=ZONE)
        note.window()
        h.poll(lambda: self.call(profile, bus, "Messages", check=False)[0] == 0, 10, message="the note on the bus")

        _, out, _ = self.call(profile, bus, "SetReminder", "2", "weekdays 16:30")
        match = re.fullmatch(r"\('(\d{4}-\d\d-\d\dT16:30:00\+05:30)',\)", out)
        self.assertTrue(match, out)
        when = datetime.datetime.fromisoformat(match.group(1))
        self.assertLess(when.weekday(), 5)
        self.assertGreater(when, datetime.datetime.now(OFFSET))

        _, out, _ = self.call(profile, bus, "Reminders")
        self.assertEqual(out, "([(2, 'weekdays 16:30', '%s')],)" % match.group(1))

        code, _, err = self.call(profile, bus, "SetReminder", "1", "at noon", check=False)
        self.assertNotEqual(code, 0)
        self.assertIn("io.notavo.Notavo.Error.InvalidReminder", err)
        code, _, err = self.call(profile, bus, "SetReminder", "3", "16:30", check=False)
        self.assertIn("io.notavo.Notavo.Error.InvalidReminder", err)
        code, _, err = self.call(profile, bus, "SetRotation", "2s", check=False)
        self.assertIn("io.notavo.Notavo.Error.InvalidReminder", err)

        _, out, _ = self.call(profile, bus, "SetReminder", "2", "off")
        self.assertEqual(out, "('',)")
        self.call(profile, bus, "SetRotation", "15m")
        self.assertEqual(profile.value("Messages", "Rotation"), "15m")
        _, out, _ = self.call(profile, bus, "Reminders")
        self.assertEqual(out, "(@a(iss) [],)")

        # Introspection names every new member with its arguments.
        _, xml, _ = self.gdbus(profile, bus, "introspect", "--session", "--dest", "io.notavo.Notavo",
                               "--object-path", "/io/notavo/Notavo")
        for member in ("SetReminder(in  i number,", "Reminders(out a(iss) reminders)", "SetRotation(in  s every)",
                       "ReminderDue(i number)"):
            self.assertIn(member, xml)
        self.assertTrue(note.running(), note.output())


    # --- the note coming forward ----------------------------------------------

    def test_hidden_note_comes_back_at_its_time(self):
        profile = self.profile()
        profile.write_settings(stored_list(["first", "second"]))
        bus = self.session_bus(profile)
        note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=bus.address, TZ=ZONE)
        window = note.window()
        h.poll(lambda: self.call(profile, bus, "Messages", check=False)[0] == 0, 10, message="the note on the bus")

        # The bus hears of it too.
        signals = os.path.join(profile.root, "signals.log")
        monitor = h.spawn(["gdbus", "monitor", "--session", "--dest", "io.notavo.Notavo"],
                          profile.env(self.desktop, DBUS_SESSION_BUS_ADDRESS=bus.address), log=signals)
        self._programs.append(monitor)

        started = time.monotonic()
        done = self.run_command(profile, "--add", "Take the cake out", "--at", "in 3s", bus=bus)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        # Another message on show, and the note in the tray.
        self.assertEqual(self.run_command(profile, "--previous", bus=bus).returncode, 0)
        self.assertEqual(self.run_command(profile, "--hide", bus=bus).returncode, 0)
        h.poll(lambda: not self.desktop.is_viewable(window), 5, message="the note hiding")
        h.poll(lambda: profile.value("State", "MessageIndex") == "2", 5, message="message 2 on show")
        self.assertLess(time.monotonic() - started, 3, "too slow to see the note come back by itself")

        h.poll(lambda: self.desktop.is_viewable(window), max(0.1, started + 5 - time.monotonic()),
               message="the note coming back within 2 s of its reminder")
        h.poll(lambda: profile.value("State", "MessageIndex") == "3", 2, message="the reminder's message on show")
        h.poll(lambda: "io.notavo.Notavo.ReminderDue (3,)" in open(signals).read(), 5,
               message="the signal ReminderDue(3) on the bus")
        listed = self.run_command(profile, "--reminders", bus=bus)
        self.assertRegex(listed.stdout, r"^3\tin 3s\t\d{4}-\d\d-\d\d \d\d:\d\d due\tTake the cake out\n$")
        self.assertTrue(note.running(), note.output())

    def test_reminder_missed_while_no_note_ran_shows_at_start(self):
        profile = self.profile()
        profile.write_settings(stored_list(["first", "second", "third"]))
        done = self.run_command(profile, "--remind", "2", "2026-01-01 09:00")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(profile.value("State", "MessageIndex"), "1")
        note = self.start_note(profile, TZ=ZONE)
        window = note.window()
        h.poll(lambda: self.desktop.is_viewable(window), 5, message="the note on screen")
        h.poll(lambda: profile.value("State", "MessageIndex") == "2", 5, message="the missed reminder's message")
        # Still waiting for the user: it is not acknowledged by coming forward.
        listed = self.run_command(profile, "--reminders")
        self.assertEqual(listed.stdout, "2\t2026-01-01 09:00\t2026-01-01 09:00 due\tsecond\n")
        self.assertTrue(note.running(), note.output())


    def test_rotate_changes_the_message_on_screen(self):
        profile = self.profile()
        profile.write_settings(stored_list(["first message", "second message"]))
        bus = self.session_bus(profile)
        note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=bus.address, TZ=ZONE)
        note.window()
        h.poll(lambda: self.call(profile, bus, "Messages", check=False)[0] == 0, 10, message="the note on the bus")
        checks.wait_credit_gone(self, note)

        def message_area():
            shot, geometry = note.shot()
            return shot.crop(*checks.screen_rect(geometry, h.MESSAGE_AREA)).data
        first = message_area()
        done = self.run_command(profile, "--rotate", "5s", bus=bus)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        # Onward, then round from the last to the first.
        h.poll(lambda: profile.value("State", "MessageIndex") == "2", 10, message="the second message")
        h.poll(lambda: message_area() != first, 3, message="another message on screen")
        h.poll(lambda: profile.value("State", "MessageIndex") == "1", 10, message="round to the first")
        h.poll(lambda: message_area() == first, 3, message="the first message on screen again")
        self.assertEqual(self.run_command(profile, "--rotate", "off", bus=bus).returncode, 0)
        self.assertIsNone(profile.value("Messages", "Rotation"))
        self.assertTrue(note.running(), note.output())


if __name__ == "__main__":
    h.main()
