"""The message editor opened from the note's Edit button: Add, OK and Cancel
as a user works them, seen on the note and in the settings file."""

import time

import harness as h
import checks

EDIT_BUTTON = (h.CONTROLS["btnEdit"][0] + h.CONTROLS["btnEdit"][2] // 2,
               h.CONTROLS["btnEdit"][1] + h.CONTROLS["btnEdit"][3] // 2)
# The editor's buttons in its client area (left, top, width, height).
ADD = (176, 176, 73, 25)
OK = (176, 224, 73, 25)
EDITOR_TITLE = "Current Messages"
INPUT_TITLE = "Ruvelin's Notavo"
TEXT = "Buy milk & bread"
# The message area without its last column and row, which the arrow buttons
# and the Edit button overlap.
INK_AREA = (h.MESSAGE_AREA[0], h.MESSAGE_AREA[1], h.MESSAGE_AREA[2] - 1, h.MESSAGE_AREA[3] - 1)


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


class EditorTest(h.E2ETestCase):

    def start(self, profile):
        """Starts the note and waits until its credit picture has gone, so the
        message area shows what the note holds. Returns the note, the note
        picture and the message area's pixels then."""
        note = self.start_note(profile)
        note.window()
        picture = checks.wait_credit_gone(self, note)
        shot, geometry = note.shot()
        return note, picture, shot.crop(*checks.screen_rect(geometry, h.MESSAGE_AREA))

    def open_editor(self, note):
        self.desktop.click(*note.to_screen(*EDIT_BUTTON))
        editor = note.window_titled(EDITOR_TITLE)
        self.desktop.activate(editor)
        return editor

    def click_in(self, window, rect):
        g = self.desktop.geometry(window)
        x, y = centre(rect)
        self.desktop.click(g.x + x, g.y + y)

    def add(self, note, editor):
        """Presses Add and returns the input box once it has the focus."""
        self.click_in(editor, ADD)
        box = note.window_titled(INPUT_TITLE, exclude=(editor,))
        self.desktop.activate(box)
        return box

    def wait_closed(self, note, window, what):
        h.poll(lambda: not self.desktop.is_viewable(window), 5, message="%s closing" % what)
        self.assertTrue(note.running(), "notavo ended")

    def type_into_input_box(self, note, editor, text):
        box = self.add(note, editor)
        self.desktop.type(text)
        self.desktop.key("Return")
        self.wait_closed(note, box, "the input box")

    def stored(self, profile):
        """The list in the settings file."""
        parser = profile.settings()
        count = int(parser.get("Messages", "Count"))
        return [parser.get("Messages", str(k)) for k in range(1, count + 1)]

    def question(self, note, editor):
        """Presses OK and returns the question that comes instead of the
        editor closing, once it has the focus."""
        self.click_in(editor, OK)
        box = note.window_titled(INPUT_TITLE, exclude=(editor,))
        self.desktop.activate(box)
        return box

    def buttons(self, window):
        """How many buttons lie side by side in the bottom part of a box: the
        most outlines (runs of 40 pixels or more that differ from the box's
        background) that one row of pixels crosses there."""
        g = self.desktop.geometry(window)

        def counted():
            shot = self.desktop.screenshot()
            background = shot.pixel(g.x + 4, g.bottom - 4)
            most = 0
            for y in range(g.bottom - 60, g.bottom):
                runs, run = 0, 0
                for x in range(g.x, g.right + 1):
                    if x < g.right and h.difference(shot.pixel(x, y), background) > 30:
                        run += 1
                        continue
                    runs, run = runs + (run >= 40), 0
                most = max(most, runs)
            counted.last = most
            return most
        counted.last = None
        # Polled until the box is drawn.
        return h.poll(counted, 5, interval=0.1, message="buttons drawn in the box")

    def count_line(self, note):
        shot, geometry = note.shot()
        return shot.crop(*checks.screen_rect(geometry, h.CONTROLS["labMessageCount"]))

    def test_added_message_shows_on_the_note_and_is_stored(self):
        profile = self.profile()
        # An empty saved list: the note shows (0 van de 0 berichten) and no message.
        profile.write_settings({"Messages": {"Count": "0"}})
        note, picture, _ = self.start(profile)
        count_before = self.count_line(note)
        shot, geometry = note.shot()
        self.assertIsNone(checks.ink_box(shot, geometry, INK_AREA, picture),
                          "an empty list shows a message")

        editor = self.open_editor(note)
        box = self.add(note, editor)
        self.desktop.type(TEXT)
        self.desktop.key("Return")
        self.wait_closed(note, box, "the input box")
        self.assertTrue(self.desktop.is_viewable(editor), "the editor closed with the input box")
        self.assertEqual(profile.value("Messages", "Count"), "0", "Add wrote to the store before OK")
        # Add keeps the focus, so Return would ask for another message: OK is clicked.
        self.click_in(editor, OK)
        self.wait_closed(note, editor, "the editor")

        def stored():
            stored.last = (profile.value("Messages", "Count"), profile.value("Messages", "1"))
            return stored.last == ("1", TEXT)
        stored.last = None
        h.poll(stored, 5, message='"Count" 1 and message 1 %r in the store' % TEXT)

        def shown():
            shot, geometry = note.shot()
            now = shot.crop(*checks.screen_rect(geometry, h.CONTROLS["labMessageCount"]))
            shown.last = (round(checks.region_change(count_before, now), 3),
                          checks.ink_box(shot, geometry, INK_AREA, picture))
            return shown.last[0] > 0 and shown.last[1] is not None
        shown.last = None
        h.poll(shown, 5, message="the count line changing and the new message drawn on the note")
        x0, y0, x1, y1, _ = shown.last[1]
        x, y, w, _ = h.MESSAGE_AREA
        self.assertAlmostEqual((x0 + x1) / 2, x + w / 2, delta=6, msg="the message is not centred")
        self.assertLess(y1 - y0, 30, "%r should fit on one line" % TEXT)
        self.assertEqual(profile.value("State", "MessageIndex"), "1")

    def test_cancel_after_add_stores_nothing(self):
        profile = self.profile()
        note, picture, area_before = self.start(profile)
        count_before = self.count_line(note)
        before = profile.value("Messages", "Count"), profile.value("Messages", "1")

        editor = self.open_editor(note)
        box = self.add(note, editor)
        self.desktop.type(TEXT)
        self.desktop.key("Return")
        self.wait_closed(note, box, "the input box")
        self.desktop.activate(editor)
        self.desktop.key("Escape")
        self.wait_closed(note, editor, "the editor")

        # The note reloads once the editor has gone; a wrong write would reach
        # the file within a few event-loop turns.
        time.sleep(0.5)
        self.assertEqual((profile.value("Messages", "Count"), profile.value("Messages", "1")), before,
                         "Cancel stored the list")
        self.assertIsNone(before[0], 'a first start stored a "Count"')
        shot, geometry = note.shot()
        self.assertEqual(checks.region_change(count_before, self.count_line(note)), 0,
                         "the count line changed after Cancel")
        area = shot.crop(*checks.screen_rect(geometry, h.MESSAGE_AREA))
        self.assertLess(checks.region_change(area_before, area), 0.01, "the welcome message changed after Cancel")

    def test_cancel_in_the_input_box_adds_nothing(self):
        profile = self.profile()
        profile.write_settings({"Messages": {"Count": "1", "1": "First"}})
        note, _, _ = self.start(profile)

        editor = self.open_editor(note)
        box = self.add(note, editor)
        self.desktop.type(TEXT)
        self.desktop.key("Escape")
        self.wait_closed(note, box, "the input box")
        self.click_in(editor, OK)
        self.wait_closed(note, editor, "the editor")

        h.poll(lambda: profile.value("Messages", "Count") == "1", 5, message='"Count" 1 in the store')
        self.assertEqual(profile.value("Messages", "1"), "First")
        self.assertIsNone(profile.value("Messages", "2"), "the cancelled text was stored")

    def test_return_right_after_opening_saves_the_list_as_loaded(self):
        # OK has the focus when the editor opens: on a fresh store that saves
        # the empty list, and the welcome message goes.
        profile = self.profile()
        note, picture, _ = self.start(profile)
        self.assertIsNotNone(checks.ink_box(*note.shot(), INK_AREA, picture), "no welcome message")
        self.open_editor(note)
        self.desktop.key("Return")
        h.poll(lambda: profile.value("Messages", "Count") == "0", 5, message='"Count" 0 in the store')

        def blank():
            return checks.ink_box(*note.shot(), INK_AREA, picture) is None
        h.poll(blank, 5, message="the message area emptied")
        self.assertEqual(profile.value("State", "MessageIndex"), "0")

    def test_ok_asks_when_another_program_changed_the_list_and_each_answer_does_what_it_says(self):
        mine, theirs = ["een", "twee", "mijn"], ["een", "twee", "hun"]

        def keep_my_list(note, editor, profile, box):
            self.desktop.key("Return")  # the first answer has the focus
            self.wait_closed(note, editor, "the editor")
            self.assertEqual(self.stored(profile), mine)

        def take_theirs(note, editor, profile, box):
            self.desktop.key("Tab", "space")
            self.wait_closed(note, box, "the question")
            self.assertTrue(self.desktop.is_viewable(editor), "the editor closed")
            self.assertEqual(self.stored(profile), theirs)
            # The editor holds their list now: what is added goes after theirs,
            # and OK stores it without asking again.
            self.type_into_input_box(note, editor, "nog een")
            self.click_in(editor, OK)
            self.wait_closed(note, editor, "the editor")
            self.assertEqual(self.stored(profile), theirs + ["nog een"])

        def go_back(note, editor, profile, box):
            before = profile.snapshot()
            self.desktop.key("Escape")
            self.wait_closed(note, box, "the question")
            self.assertTrue(self.desktop.is_viewable(editor), "the editor closed")
            self.assertEqual(profile.snapshot(), before, "going back changed the settings")
            # Still their list on disk: OK asks again.
            self.question(note, editor)
            self.desktop.key("Return")
            self.wait_closed(note, editor, "the editor")
            self.assertEqual(self.stored(profile), mine)

        for answer in (keep_my_list, take_theirs, go_back):
            with self.subTest(answer.__name__):
                profile = self.profile()
                profile.write_settings({"Messages": {"Count": "2", "1": "een", "2": "twee"}})
                note, _, _ = self.start(profile)
                editor = self.open_editor(note)
                self.type_into_input_box(note, editor, "mijn")
                # A writer that is not the editor, while the editor is open.
                added = self.command(profile, "--add", "hun", bus=self.session_bus(self.profile()))
                self.assertEqual((added.returncode, added.stderr), (0, ""))
                self.assertEqual(self.stored(profile), theirs)

                box = self.question(note, editor)
                self.assertEqual(self.buttons(box), 3, "the question's answers")
                self.assertTrue(self.desktop.is_viewable(editor), "the editor closed without asking")
                self.assertEqual(self.stored(profile), theirs, "OK wrote before the answer")
                answer(note, editor, profile, box)
                self.assertTrue(note.running(), "notavo ended")
                note.stop()


if __name__ == "__main__":
    h.main()
