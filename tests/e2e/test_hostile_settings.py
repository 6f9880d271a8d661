"""The note starts quickly and shows something sane whatever its settings
file holds, and never writes over a file it could not read."""

import glob
import os
import sys
import time

import harness as h
import checks

# A hang check, not a timing: the note starts in well under a second.
START_BOUND = 10.0
# The credit picture covers the message for 3 s from the end of start-up.
SPLASH_END = 3.6


def ini(sections):
    lines = []
    for section, values in sections.items():
        lines.append("[%s]" % section)
        lines += ["%s=%s" % (k, v) for k, v in values.items()]
        lines.append("")
    return "\n".join(lines).encode("utf-8")


BIG_MESSAGE = ("Een lange mededeling " * 52429)[:1 << 20].strip()
MANY = {str(k): "Bericht nummer %d" % k for k in range(1, 1001)}

# name: (file bytes, whether the store must set it aside, stored MessageIndex
# afterwards, values that must read back unchanged after the note has run)
CASES = {
    "garbage": (bytes((i * 131 + 7) % 256 for i in range(4096)), True, "1", {}),
    "count_max": (ini({"Messages": {"Count": "2147483647", "1": "een", "2": "twee"},
                       "State": {"MessageIndex": "2147483647"}}), False, "100",
                  {("Messages", "Count"): "2147483647", ("Messages", "2"): "twee"}),
    "count_text": (ini({"Messages": {"Count": "abc", "1": "een"}, "State": {"MessageIndex": "5"}}), False, "1",
                   {("Messages", "Count"): "abc", ("Messages", "1"): "een"}),
    "thousand_messages": (ini({"Messages": dict(Count="1000", **MANY), "State": {"MessageIndex": "999"}}), False,
                          "100", {("Messages", "1000"): "Bericht nummer 1000"}),
    "megabyte_message": (ini({"Messages": {"Count": "1", "1": BIG_MESSAGE}, "State": {"MessageIndex": "1"}}), False,
                         "1", {("Messages", "1"): BIG_MESSAGE}),
    # QSettings writes DEL and the C1 controls as they are.
    "raw_bytes_qsettings_writes": (ini({"Messages": {"Count": "2", "1": "een\x7ftwee", "2": "x\x85\x9f\x7f"},
                                        "State": {"MessageIndex": "1"}}), False, "1",
                                   {("Messages", "1"): "een\x7ftwee", ("Messages", "2"): "x\x85\x9f\x7f"}),
    # Qt finds this error only when it parses the section's keys.
    "bad_section_line": (b"[Mes\\0sag[Mes]\nCount=-5\nae[St\nt7]69\n", True, "1", {}),
    # Decoded by Qt as a list of four billion entries.
    "serialized_object": (b"[Messages]\nCount=@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)\n1=a\n", True, "1", {}),
}


class HostileSettingsTest(h.E2ETestCase):

    def test_each_file_starts_quickly_and_shows_a_sane_note(self):
        picture = h.note_picture(self)
        timings = {}
        for name, (content, refused, index, kept) in CASES.items():
            with self.subTest(name):
                profile = self.profile()
                os.makedirs(os.path.dirname(profile.settings_path))
                with open(profile.settings_path, "wb") as f:
                    f.write(content)

                note = self.start_note(profile)
                note.window(timeout=START_BOUND)
                timings[name] = time.monotonic() - note.started

                # The stored index is in range once the note has shown a message.
                h.poll(lambda: profile.value("State", "MessageIndex") == index, 5,
                       message="MessageIndex stored as %s" % index)
                aside = glob.glob(profile.settings_path + ".corrupt-*")
                if refused:
                    self.assertEqual(len(aside), 1, "the unreadable file was not set aside")
                    with open(aside[0], "rb") as f:
                        self.assertEqual(f.read(), content, "the file set aside is not the file as it was")
                    self.assertIsNone(profile.value("Messages", "Count"), "the new store took over the old count")
                else:
                    self.assertEqual(aside, [], "a readable file was set aside")
                for (section, key), text in kept.items():
                    self.assertEqual(profile.value(section, key), text, "%s/%s changed" % (section, key))

                # After the credit picture: a count line and a message on the sheet.
                h.poll(lambda: time.monotonic() - note.started > SPLASH_END, 10, message="the credit picture gone")
                shot, geometry = note.shot()
                self.assertIsNotNone(checks.ink_box(shot, geometry, h.CONTROLS["labMessageCount"], picture),
                                     "no count line on the note")
                self.assertIsNotNone(checks.ink_box(shot, geometry, h.MESSAGE_AREA, picture), "no message on the note")
                self.assertTrue(note.running(), "the note ended")
                note.stop()
        sys.stderr.write("start to window: %s\n" % ", ".join("%s %.2f s" % kv for kv in timings.items()))

    def test_raw_bytes_qsettings_writes_are_listed_as_text(self):
        messages = ["een\x7ftwee", "\x7f", "next line\x85", "\x9f"]
        profile = self.profile()
        os.makedirs(os.path.dirname(profile.settings_path))
        with open(profile.settings_path, "wb") as f:
            f.write(ini({"Messages": dict(Count=str(len(messages)), **{str(k + 1): m for k, m in enumerate(messages)})}))
        listed = self.command(profile, "--list", bus=self.session_bus(profile))
        self.assertEqual((listed.returncode, listed.stderr), (0, ""))
        self.assertEqual(listed.stdout.split("\n"), messages + [""])
        self.assertEqual(glob.glob(profile.settings_path + ".corrupt-*"), [])


if __name__ == "__main__":
    h.main()
