"""Many writers of the list at once: commands in parallel with and without a
running note, an import racing the bus, two sessions on one settings file,
and a program that truncates the file and writes it only later. Every writer
that reports success finds its message on disk and on the note."""

import concurrent.futures
import os
import sys
import time

import harness as h
import checks
from remote import BusHelpers, NoteLooks, lines, stored_list, text_file

# How many writers run at once in a storm.
STORM = 30
# The time between two AddMessage calls racing an import, in seconds.
STEP = 0.04


def in_parallel(jobs):
    """Runs every job (a function of no arguments) at once, each in a thread
    of its own; their results, in order."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(jobs)) as pool:
        return list(pool.map(lambda job: job(), jobs))


class ManyWritersTest(BusHelpers, NoteLooks, h.E2ETestCase):

    def empty_bus(self):
        """A session bus that no note is on: a command given it writes to the
        store itself."""
        if getattr(self, "_empty_bus", None) is None:
            self._empty_bus = self.session_bus(self.profile())
        return self._empty_bus

    def adds(self, profile, texts, bus):
        """Jobs that each run `notavo --add text` on bus."""
        return [lambda text=text: self.command(profile, "--add", text, bus=bus) for text in texts]

    def expect_all_succeeded(self, done, what):
        self.assertEqual([(d.returncode, d.stderr) for d in done], [(0, "")] * len(done),
                         "every %s exits 0 and says nothing" % what)

    def expect_stored(self, profile, first, added):
        """The list on disk is first, then every text of added once, in some
        order: as --list prints it and as the file holds it. Returns it."""
        listed = self.command(profile, "--list", bus=self.empty_bus())
        self.assertEqual(listed.returncode, 0, listed.stderr)
        stored = listed.stdout.splitlines()
        self.assertEqual(stored[:len(first)], first, "the messages stored before")
        self.assertEqual(sorted(stored[len(first):]), sorted(added), "the messages added, each once")
        in_file = profile.settings()
        self.assertEqual(in_file.get("Messages", "Count"), str(len(stored)))
        self.assertEqual([in_file.get("Messages", str(k)) for k in range(1, len(stored) + 1)], stored)
        return stored

    def expect_shown(self, note, profile):
        """The note shows what its file holds: the count line and the message
        on show look as on a note started on that file."""
        in_file = profile.settings()
        stored = [in_file.get("Messages", str(k)) for k in range(1, int(in_file.get("Messages", "Count")) + 1)]
        index = int(in_file.get("State", "MessageIndex"))
        wanted = self.reference(stored_list(stored, index))
        checks.wait_credit_gone(self, note)
        self.wait_look(note, wanted, ("labMessageCount", "labMessage"), 5,
                       "the note showing message %d of the %d stored" % (index, len(stored)))

    def test_parallel_adds_with_no_note_are_all_stored(self):
        profile = self.profile()
        texts = ["storm %02d" % i for i in range(1, STORM + 1)]
        self.expect_all_succeeded(in_parallel(self.adds(profile, texts, self.empty_bus())), "--add")
        self.expect_stored(profile, [], texts)
        self.assertEqual(profile.value("State", "MessageIndex"), str(STORM), "the last one added is on show")

    def test_parallel_adds_through_the_note_and_past_it_are_all_stored_and_shown(self):
        profile = self.profile()
        profile.write_settings(stored_list(["first"]))
        bus = self.session_bus(profile)
        note = self.start_on_bus(profile, bus)
        checks.wait_credit_gone(self, note)

        through_note = ["bus %02d" % i for i in range(1, STORM + 1)]
        # A few writers that take no notice of the note, in among the others.
        past_note = ["direct %d" % i for i in range(1, 6)]
        jobs = self.adds(profile, through_note, bus)
        direct = self.adds(profile, past_note, self.empty_bus())
        for k, job in enumerate(direct):
            jobs.insert(k * len(jobs) // len(direct), job)
        self.expect_all_succeeded(in_parallel(jobs), "--add")

        stored = self.expect_stored(profile, ["first"], through_note + past_note)
        self.assertEqual(profile.value("State", "MessageIndex"), str(len(stored)), "the last one added is on show")
        self.assertEqual(self.call(profile, bus, "Messages")[1], "(%r,)" % stored)
        self.assertTrue(note.running())
        self.expect_shown(note, profile)

    def test_import_racing_add_message_keeps_every_success_after_it(self):
        # The list before, the import's and the added ones lie in ranges of
        # numbers of their own, so each number AddMessage returns tells
        # whether it came before the import (and was replaced by it) or after.
        profile = self.profile()
        before = ["before 1", "before 2"]
        profile.write_settings(stored_list(before))
        bus = self.session_bus(profile)
        note = self.start_on_bus(profile, bus)
        empty = self.empty_bus()
        base = text_file(profile, "before.txt", before)
        added_count, imported_count = 8, 15
        self.assertGreater(imported_count, len(before) + added_count)

        replaced_in_races = []
        for race in range(6):
            with self.subTest(race=race):
                self.assertEqual(self.command(profile, "--import", base, "--yes", bus=empty).returncode, 0)
                imported = ["race %d import %02d" % (race, i) for i in range(1, imported_count + 1)]
                source = text_file(profile, "import-%d.txt" % race, imported)
                added = ["race %d add %d" % (race, i) for i in range(1, added_count + 1)]
                # The adds follow each other closely; the import comes at
                # another moment among them in each race.
                def importing(delay=STEP * 1.5 * race, source=source):
                    time.sleep(delay)
                    return self.command(profile, "--import", source, "--yes", bus=empty)

                def adding(k, text):
                    time.sleep(STEP * k)
                    return self.add_on_bus(profile, bus, text)
                results = in_parallel([lambda k=k, text=text: adding(k, text) for k, text in enumerate(added)]
                                      + [importing])
                done = results.pop()
                self.assertEqual((done.returncode, done.stderr), (0, ""), "the import")
                numbers = dict(zip(added, results))
                self.assertEqual([error for _, error in numbers.values() if error], [], "AddMessage refused")

                after = sorted((number, text) for text, (number, _) in numbers.items() if number > imported_count)
                replaced = sorted(number for number, _ in numbers.values() if number <= imported_count)
                self.assertEqual(replaced, list(range(len(before) + 1, len(before) + 1 + len(replaced))),
                                 "the numbers AddMessage gave before the import")
                self.assertEqual([number for number, _ in after],
                                 list(range(imported_count + 1, imported_count + 1 + len(after))),
                                 "the numbers AddMessage gave after the import")
                stored = self.expect_stored(profile, imported, [text for _, text in after])
                self.assertEqual(stored[imported_count:], [text for _, text in after],
                                 "the messages added after the import, in the order of their numbers")
                replaced_in_races.append(len(replaced))
        self.assertTrue(note.running())
        self.expect_shown(note, profile)
        sys.stderr.write("AddMessages before the import, of %d in each race: %s\n"
                         % (added_count, " ".join(map(str, replaced_in_races))))

    def test_two_sessions_on_a_shared_folder_run_one_note_and_keep_every_add(self):
        # One user, one settings file in a folder the user's group may write
        # to, two sessions with a runtime folder and a session bus each.
        profile = self.profile()
        other = self.profile()
        other.home, other.config, other.state = profile.home, profile.config, profile.state
        folder = os.path.dirname(profile.settings_path)
        os.makedirs(folder)
        os.chmod(folder, 0o775)
        profile.write_settings(stored_list(["shared"]))
        bus, other_bus = self.session_bus(profile), self.session_bus(other)
        note = self.start_on_bus(profile, bus)
        window = note.window()
        self.expect_second_copy_refused(self.start_note(other, DBUS_SESSION_BUS_ADDRESS=other_bus.address))
        self.assertTrue(self.desktop.is_viewable(window), "the first note's window is gone")

        here = ["here %d" % i for i in range(1, 11)]
        there = ["there %d" % i for i in range(1, 11)]
        jobs = [job for pair in zip(self.adds(profile, here, bus), self.adds(other, there, other_bus)) for job in pair]
        self.expect_all_succeeded(in_parallel(jobs), "--add")
        self.expect_stored(profile, ["shared"], here + there)
        self.expect_shown(note, profile)

    def test_a_writer_that_truncates_and_writes_later_loses_nothing(self):
        # A shell redirection: the file is empty, then holds a group header,
        # and its list only 0.3 s later; meanwhile the note is asked to show
        # another message, which it stores.
        def previous_on_the_bus(note, profile, bus):
            self.call(profile, bus, "Previous")

        def up_arrow(note, profile, bus):
            x, y, w, hgt = h.CONTROLS["btnMoveUp"]
            self.desktop.click(*note.to_screen(x + w // 2, y + hgt // 2))

        wanted = self.reference(stored_list(["hello", "world"], index=1))
        for meanwhile in (previous_on_the_bus, up_arrow):
            with self.subTest(meanwhile.__name__):
                profile = self.profile()
                profile.write_settings(stored_list(["a", "b", "c"], index=2))
                bus = self.session_bus(profile)
                note = self.start_on_bus(profile, bus)
                checks.wait_credit_gone(self, note)
                h.poll(lambda: profile.value("State", "Window") == "0", 5, message="the note storing its state")

                writer = h.spawn(["sh", "-c", "{ printf '[Messages]\\n'; sleep 0.3; "
                                  "printf 'Count=2\\n1=hello\\n2=world\\n'; } > \"$1\"", "sh", profile.settings_path],
                                 env=h.clean_env())

                def half_written():
                    with open(profile.settings_path, "rb") as f:
                        half_written.last = f.read()
                    return half_written.last == b"[Messages]\n"
                half_written.last = None
                h.poll(half_written, 5, interval=0.01, message="the writer's first line alone in the file")
                meanwhile(note, profile, bus)
                self.assertEqual(writer.wait(10), 0)
                h.stop(writer)

                def whole():
                    parser = profile.settings()
                    whole.last = ({k: v for k, v in parser.items("Messages")} if parser.has_section("Messages")
                                  else None, profile.value("State", "MessageIndex"))
                    return whole.last == ({"Count": "2", "1": "hello", "2": "world"}, "1")
                whole.last = None
                h.poll(whole, 5, message="the writer's list and the note's number in the file")
                self.wait_look(note, wanted, ("labMessageCount", "labMessage"), 5,
                               "the note showing (1 van de 2 berichten) and hello")
                listed = self.command(profile, "--list", bus=bus)
                self.assertEqual((listed.returncode, listed.stdout), (0, lines(["hello", "world"])))
                note.stop()


if __name__ == "__main__":
    h.main()
