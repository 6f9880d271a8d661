"""Without a display the note says so in one line and ends with status 1,
instead of the toolkit's abort; it writes nothing."""

import os
import subprocess
import unittest

import harness as h

NEEDS_X11 = "Notavo needs an X11 display (or XWayland) to show its note, and "


def free_display():
    """A display number no X server on this machine answers at."""
    for n in range(93, 400):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise unittest.SkipTest("no free display number")


NOBODY = free_display()

# (what is set, the start of the one line)
CASES = [
    ({}, NEEDS_X11 + "none is set"),
    ({"XDG_SESSION_TYPE": "wayland"}, NEEDS_X11 + "none is set"),
    ({"WAYLAND_DISPLAY": "wayland-9"}, NEEDS_X11 + "this Wayland session offers none"),
    ({"DISPLAY": NOBODY}, NEEDS_X11 + 'the display "%s" did not answer' % NOBODY),
    ({"DISPLAY": NOBODY, "WAYLAND_DISPLAY": "wayland-9"}, NEEDS_X11 + 'the display "%s" did not answer' % NOBODY),
    ({"QT_QPA_PLATFORM": "xcb", "DISPLAY": NOBODY}, NEEDS_X11 + 'the display "%s" did not answer' % NOBODY),
]

WAYLAND_PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"


class NoDisplayTest(unittest.TestCase):

    def run_note(self, env_extra, args=()):
        profile = h.Profile()
        self.addCleanup(profile.remove)
        env = h.clean_env(HOME=profile.home, XDG_CONFIG_HOME=profile.config, XDG_RUNTIME_DIR=profile.runtime,
                          **env_extra)
        program = os.path.join(h.PROGRAM_DIR, "notavo")
        if not os.access(program, os.X_OK):
            self.skipTest("no notavo program in %s" % h.PROGRAM_DIR)
        # Started from the home folder, as from a terminal.
        result = subprocess.run([program] + list(args), env=env, cwd=profile.home, capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(profile.snapshot(), {}, "the note wrote settings or an autostart entry without a display")
        return result

    def expect_one_line(self, result, start):
        lines = result.stderr.splitlines()
        self.assertEqual(result.returncode, 1, "exit status; stderr:\n" + result.stderr)
        self.assertEqual(len(lines), 1, "not one line:\n" + result.stderr)
        self.assertTrue(lines[0].startswith(start), lines[0])
        self.assertNotIn("Reinstalling", result.stderr)
        self.assertEqual(result.stdout, "")

    def test_no_x_server_gives_one_line_and_status_1(self):
        for extra, start in CASES:
            with self.subTest(env=extra):
                self.expect_one_line(self.run_note(extra), start)

    def test_display_option_naming_no_server(self):
        self.expect_one_line(self.run_note({}, ["-display", NOBODY]),
                             NEEDS_X11 + 'the display "%s" did not answer' % NOBODY)

    def test_wayland_asked_for_without_the_plugin_names_the_package(self):
        if os.path.exists(WAYLAND_PLUGIN):
            self.skipTest("Qt's Wayland plugin is installed here")
        for extra in ({"QT_QPA_PLATFORM": "wayland"}, {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "wayland-9"},
                      {"QT_QPA_PLATFORM": "wayland-egl", "DISPLAY": NOBODY}):
            with self.subTest(env=extra):
                result = self.run_note(extra)
                self.expect_one_line(result, "Notavo cannot use Wayland directly")
                self.assertIn("qt6-wayland", result.stderr)


if __name__ == "__main__":
    h.main()
