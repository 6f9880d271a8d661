"""Every start registers the running program in the user's autostart folder;
"No longer use program" switches that entry off and the next start on."""

import os
import shutil

import harness as h

GRIP = (h.MESSAGE_AREA[0] + h.MESSAGE_AREA[2] // 2, h.MESSAGE_AREA[1] + h.MESSAGE_AREA[3] // 2)


def unescape_string(value):
    """A desktop entry string value as text: \\s \\n \\t \\r \\\\ undone."""
    out, i = [], 0
    table = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value) and value[i + 1] in table:
            out.append(table[value[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def exec_arguments(value):
    """The arguments of an Exec value, unquoted by the desktop entry rules."""
    text = unescape_string(value)
    args, i = [], 0
    while i < len(text):
        if text[i] == " ":
            i += 1
            continue
        arg = []
        if text[i] == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
                    i += 1
                arg.append(text[i])
                i += 1
            if i == len(text):
                raise ValueError("unclosed quote in Exec=%s" % value)
            i += 1
        else:
            while i < len(text) and text[i] != " ":
                arg.append(text[i])
                i += 1
        args.append("".join(arg).replace("%%", "%"))
    return args


class AutostartTest(h.E2ETestCase):

    def start(self, profile):
        note = self.start_note(profile)
        window = note.window()
        return note, window

    def entry(self, profile, hidden):
        """Waits for the autostart entry with or without Hidden=true and returns it."""
        def check():
            check.last = profile.autostart_entry()
            return check.last is not None and (check.last.get("Hidden") == "true") == hidden and check.last
        check.last = None
        return h.poll(check, 5, message="the autostart entry %s Hidden=true" % ("with" if hidden else "without"))

    def read_entry(self, profile):
        with open(profile.autostart_path, "rb") as f:
            return f.read()

    def leave(self, note, window):
        """"No longer use program" from the note's menu, answered Yes."""
        before = set(note.windows())
        self.desktop.click(*note.to_screen(*GRIP), button=3)
        menu = h.poll(lambda: sorted(set(note.windows()) - before), 5, message="the menu opening on the note")
        # Edit messages, Help, Info, then past the separator to the last item.
        self.desktop.key("Down", "Down", "Down", "Down", "Return")
        h.poll(lambda: not any(self.desktop.is_viewable(m) for m in menu), 5, message="the menu closing")
        question = note.box_titled("Notavo")
        self.desktop.activate(question)
        self.desktop.key("Return")
        self.assertEqual(note.wait_exit(10), 0, "the exit status after Yes")

    def test_entry_names_the_running_program_and_its_folder(self):
        profile = self.profile()
        note, _ = self.start(profile)
        entry = self.entry(profile, hidden=False)
        executable = os.readlink("/proc/%d/exe" % note.pid)
        self.assertEqual(exec_arguments(entry.get("Exec", "")), [executable],
                         "Exec=%s does not run %s" % (entry.get("Exec"), executable))
        self.assertEqual(unescape_string(entry.get("Path", "")), os.path.dirname(executable),
                         "Path is not the program's folder")
        self.assertEqual(entry.get("Type"), "Application")
        self.assertTrue(note.running())

    def test_folder_with_spaces_and_quoting_characters_is_written_so_it_runs(self):
        # A copy of the program's folder under a name that the Exec quoting
        # rules must escape.
        profile = self.profile()
        folder = os.path.join(profile.root, 'Notavo & "Co" $HOME `x` 100% \\ end ')
        shutil.copytree(h.PROGRAM_DIR, folder, symlinks=True)
        note = self.start_note(profile, program_dir=folder)
        note.window()
        entry = self.entry(profile, hidden=False)
        executable = os.readlink("/proc/%d/exe" % note.pid)
        self.assertEqual(os.path.dirname(executable), folder)
        self.assertEqual(exec_arguments(entry.get("Exec", "")), [executable],
                         "Exec=%s does not run %r" % (entry.get("Exec"), executable))
        self.assertEqual(unescape_string(entry.get("Path", "")), folder, "Path is not the program's folder")

    def test_second_start_writes_the_same_entry(self):
        profile = self.profile()
        first, _ = self.start(profile)
        self.entry(profile, hidden=False)
        written = self.read_entry(profile)
        first.stop()

        second, _ = self.start(profile)
        self.entry(profile, hidden=False)
        self.assertEqual(self.read_entry(profile).decode(), written.decode(), "a second start changed the entry")
        self.assertTrue(second.running())

    def test_leaving_hides_the_entry_and_the_next_start_shows_it_again(self):
        profile = self.profile()
        note, window = self.start(profile)
        registered = self.entry(profile, hidden=False)

        self.leave(note, window)
        left = self.entry(profile, hidden=True)
        self.assertEqual(left.get("Exec"), registered.get("Exec"), "leaving changed Exec")

        again, _ = self.start(profile)
        back = self.entry(profile, hidden=False)
        self.assertNotIn("Hidden", back, "the next start left a Hidden key in the entry")
        self.assertEqual(back.get("Exec"), registered.get("Exec"))
        self.assertTrue(again.running())


if __name__ == "__main__":
    h.main()
