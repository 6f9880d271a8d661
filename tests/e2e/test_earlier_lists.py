"""Earlier lists from the command line (--backups, --restore N), the list
through pipes (--export -, --import -), and --add text that is not text.
The earlier lists are written here in the form README's "Where things live"
describes, as the store keeps them."""

import datetime
import os
import subprocess

import harness as h
from remote import BusHelpers, ini_value, stored_list
from test_remote import AWKWARD

# A time zone one hour east of UTC, without the time zone files: the lists
# show their local time.
ZONE = "XYZ-1"


def lines(messages):
    return "".join(m + "\n" for m in messages)


def keep_earlier_list(profile, when, messages, number=0):
    """An earlier list as the store keeps one: named by the UTC time it was
    kept, the messages as the settings file holds them."""
    folder = os.path.join(profile.state, "Notavo", "lists")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    stamp = when.strftime("%Y%m%d-%H%M%S.") + "%03d" % (when.microsecond // 1000)
    text = "[Kept]\nWhen=%s.%03dZ\n\n[Messages]\nCount=%d\n" % (
        when.strftime("%Y-%m-%dT%H:%M:%S"), when.microsecond // 1000, len(messages))
    text += "".join("%d=%s\n" % (i + 1, ini_value(m)) for i, m in enumerate(messages))
    path = os.path.join(folder, "%s-%03d.conf" % (stamp, number))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


class EarlierListsTest(BusHelpers, h.E2ETestCase):

    def run_notavo(self, profile, *args, **kwargs):
        return self.command(profile, *args, TZ=ZONE, **kwargs)

    def profile_with_lists(self):
        """A stored list of two, and three earlier lists: AWKWARD (oldest), one
        message, and an empty list (newest)."""
        profile = self.profile()
        profile.write_settings(stored_list(["now one", "now two"]))
        day = datetime.datetime(2026, 12, 1, 9, 0, 0, 250000)
        keep_earlier_list(profile, day, AWKWARD)
        keep_earlier_list(profile, day + datetime.timedelta(days=1), ["middle, with comma"])
        keep_earlier_list(profile, day + datetime.timedelta(days=2, hours=6), [])
        return profile

    def test_backups_lists_them_and_restore_puts_one_back(self):
        backups = ("1  2026-12-03 16:00:00    0 messages\n"
                   "2  2026-12-02 10:00:00    1 message   middle, with comma\n"
                   "3  2026-12-01 10:00:00    7 messages    two leading spaces\n")
        for running in (False, True):
            with self.subTest(note_running=running):
                profile = self.profile_with_lists()
                bus = self.session_bus(profile)
                note = self.start_on_bus(profile, bus) if running else None

                def listed(expected):
                    # A running note answers --list itself, once it followed its file.
                    h.poll(lambda: self.run_notavo(profile, "--list", bus=bus).stdout == expected, 5,
                           message="--list showing %r" % expected)

                done = self.run_notavo(profile, "--backups", bus=bus)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, backups, ""))

                # Asked on the terminal; "n" (or nothing at all) keeps the list.
                for answer in (b"n\n", b""):
                    refused = self.run_notavo(profile, "--restore", "3", bus=bus, stdin=answer)
                    self.assertEqual(refused.returncode, 1, refused.stderr)
                    self.assertTrue(refused.stderr.startswith(
                        "Replace the 2 stored messages with the 7 of earlier list 3 (2026-12-01 10:00:00)? [y/N] "),
                        refused.stderr)
                    self.assertTrue(refused.stderr.endswith("notavo: nothing was restored\n"), refused.stderr)
                    listed("now one\nnow two\n")

                # Each restore keeps the list it replaces as the newest earlier
                # list, unless the very same list is kept already: the first
                # one keeps "now one, now two" as number 1.
                steps = [
                    # arguments, terminal, the list then
                    (["--restore", "3", "--yes"], b"", AWKWARD),
                    (["--restore", "3"], b"y\n", ["middle, with comma"]),
                    (["--restore=2", "--yes"], b"", []),
                ]
                for args, answer, now in steps:
                    done = self.run_notavo(profile, *args, bus=bus, stdin=answer)
                    self.assertEqual(done.returncode, 0, (args, done.stderr))
                    listed(lines(now))
                self.assertEqual(profile.value("Messages", "Count"), "0")
                kept = self.run_notavo(profile, "--backups", bus=bus).stdout.splitlines()
                self.assertEqual(len(kept), 4, kept)
                self.assertRegex(kept[0], r"^1  \d{4}-\d\d-\d\d \d\d:\d\d:\d\d    2 messages  now one$")
                self.assertEqual(kept[1:], ["2" + line[1:] for line in backups.splitlines()[:1]] +
                                 ["3" + line[1:] for line in backups.splitlines()[1:2]] +
                                 ["4" + line[1:] for line in backups.splitlines()[2:]])
                done = self.run_notavo(profile, "--restore", "1", "--yes", bus=bus)
                self.assertEqual(done.returncode, 0, done.stderr)
                listed("now one\nnow two\n")
                if note:
                    self.assertTrue(note.running())
                    note.stop()

    def test_restore_refuses_what_is_not_an_earlier_list(self):
        # arguments, exit status, what standard error begins with
        cases = [
            (["--restore", "4", "--yes"], 1,
             "notavo: there is no earlier list 4; notavo --backups shows the 3 there are\n"),
            (["--restore", "99999999999999999999", "--yes"], 1,
             "notavo: there is no earlier list 99999999999999999999;"),
            (["--restore", "abc"], 2,
             "notavo: option '--restore' needs the number of an earlier list, 1 for the newest\nUsage: notavo "),
            (["--restore", "0"], 2, "notavo: option '--restore' needs the number of an earlier list"),
            (["--restore"], 2, "notavo: option '--restore' needs a value\n"),
            (["--backups", "--yes"], 2, "notavo: --yes goes with --import and --restore\n"),
        ]
        profile = self.profile_with_lists()
        before = profile.snapshot()
        for args, status, err in cases:
            with self.subTest(args=args):
                done = self.run_notavo(profile, *args)
                self.assertEqual((done.returncode, done.stdout), (status, ""))
                self.assertTrue(done.stderr.startswith(err), done.stderr)
                if status == 1:
                    self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertEqual(profile.snapshot(), before)

        empty = self.profile()
        empty.write_settings(stored_list(["only"]))
        done = self.run_notavo(empty, "--backups")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
        done = self.run_notavo(empty, "--restore", "1", "--yes")
        self.assertEqual((done.returncode, done.stderr),
                         (1, "notavo: there are no earlier lists yet: each list the store replaces is kept\n"))
        self.assertFalse(os.path.exists(os.path.join(empty.state, "Notavo")), "a question made the folder")

    def test_export_and_import_through_pipes(self):
        source = self.profile()
        source.write_settings(stored_list(AWKWARD))
        target = self.profile()
        target.write_settings(stored_list(["old"]))

        exported = self.run_notavo(source, "--export", "-")
        self.assertEqual((exported.returncode, exported.stdout, exported.stderr), (0, lines(AWKWARD), ""))

        # notavo --export - | notavo --import - --yes
        program = os.path.join(h.PROGRAM_DIR, "notavo")
        writer = subprocess.Popen([program, "--export", "-"], env=source.env(self.desktop), stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        reader = subprocess.Popen([program, "--import", "-", "--yes"], env=target.env(self.desktop),
                                  stdin=writer.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        writer.stdout.close()
        try:
            _, reader_err = reader.communicate(timeout=20)
            writer.wait(timeout=20)
            writer_err = writer.stderr.read()
        finally:
            for proc in (writer, reader):
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
            writer.stderr.close()
        self.assertEqual((writer.returncode, writer_err, reader.returncode, reader_err), (0, b"", 0, b""))
        self.assertEqual(self.run_notavo(target, "--list").stdout, lines(AWKWARD))

        # What the pipe cannot do: answer, or carry what is not a list.
        before = target.snapshot()
        cases = [
            # arguments, standard input, exit status, standard error
            (["--import", "-"], lines(["x"]).encode(), 2,
             "notavo: --import - reads the list from standard input and cannot ask: add --yes\n"),
            (["--import", "-", "--yes"], b"caf\xe9\n", 1,
             "notavo: standard input is not UTF-8 text; nothing was imported\n"),
            (["--import", "-", "--yes"], lines(["m%d" % i for i in range(101)]).encode(), 1,
             "notavo: standard input holds 101 messages, and the note holds at most 100; nothing was imported\n"),
        ]
        for args, stdin, status, err in cases:
            with self.subTest(args=args, stdin=stdin[:10]):
                done = self.run_notavo(target, *args, stdin=stdin)
                self.assertEqual((done.returncode, done.stderr.split("\n")[0] + "\n"), (status, err))
                self.assertEqual(target.snapshot(), before)

        # An empty list exports as nothing, and nothing imports as an empty list.
        self.assertEqual(self.run_notavo(target, "--import", "-", "--yes", stdin=b"").returncode, 0)
        self.assertEqual(target.value("Messages", "Count"), "0")
        self.assertEqual(self.run_notavo(target, "--export", "-").stdout, "")

    def test_add_refuses_text_that_is_not_text(self):
        cafe = "caf\u00e9"
        refused = "notavo: the text to add is not UTF-8 text; nothing was added\n"
        cases = [
            # locale, the bytes of TEXT, note running, exit status, standard error, the list then
            ("C.UTF-8", b"caf\xe9", False, 1, refused, ["first"]),
            ("C.UTF-8", b"caf\xe9", True, 1, refused, ["first"]),
            ("C", b"caf\xe9", False, 1, refused, ["first"]),
            ("C.UTF-8", cafe.encode(), False, 0, "", ["first", cafe]),
            ("C", cafe.encode(), False, 0, "", ["first", cafe]),
        ]
        for locale, text, running, status, err, after in cases:
            with self.subTest(locale=locale, text=text, note_running=running):
                profile = self.profile()
                profile.write_settings(stored_list(["first"]))
                bus = self.session_bus(profile)
                note = self.start_on_bus(profile, bus) if running else None
                before = profile.snapshot()
                done = self.command(profile, "--add", text, bus=bus, LC_ALL=locale)
                self.assertEqual((done.returncode, done.stderr), (status, err))
                if status:
                    self.assertEqual(profile.snapshot(), before)
                self.assertEqual(self.command(profile, "--list", bus=bus).stdout, lines(after))
                if note:
                    self.assertTrue(note.running())
                    note.stop()


if __name__ == "__main__":
    h.main()
