"""Reaching the note from outside, as the end-to-end tests of the command
line, the session bus and the settings file do: a list as the settings file
holds it, bus calls on a test's own bus, and the note's count line and
message compared with those of a note started on a known list."""

import os
import subprocess

import harness as h
import checks

SERVICE = "io.notavo.Notavo"
PATH = "/io/notavo/Notavo"
IFACE = "io.notavo.Notavo"

# The count line, and the message area short of its last column and row, where
# the arrow button and the Edit button overlap it (their look follows the
# focus and the pointer, not the message).
AREAS = {
    "labMessageCount": h.CONTROLS["labMessageCount"],
    "labMessage": (h.MESSAGE_AREA[0], h.MESSAGE_AREA[1], h.MESSAGE_AREA[2] - 1, h.MESSAGE_AREA[3] - 1),
}


def ini_value(text):
    """text as the settings file holds it: quoted where the INI reader would
    otherwise take it apart (a comma makes a list, a semicolon a comment)."""
    if any(c in text for c in ',;"\\=') or text != text.strip():
        return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')
    return text


def stored_list(messages, index=1):
    values = {"Count": str(len(messages))}
    values.update({str(i + 1): ini_value(text) for i, text in enumerate(messages)})
    return {"State": {"MessageIndex": str(index)}, "Messages": values}


def ini_text(settings):
    """The settings ({section: {key: text}}) as the settings file holds them."""
    return "".join("[%s]\n%s\n" % (section, "".join("%s=%s\n" % kv for kv in values.items()))
                   for section, values in settings.items())


def lines(messages):
    """The messages as --list prints them and --import reads them."""
    return "".join(m + "\n" for m in messages)


def text_file(profile, name, messages):
    """A UTF-8 text file in the profile's folder holding messages one a line
    (as --import reads them); returns its path."""
    path = os.path.join(profile.root, name)
    with open(path, "wb") as f:
        f.write(lines(messages).encode("utf-8"))
    return path


class BusHelpers:
    """Talking to the note on the test's own bus."""

    def gdbus(self, profile, bus, *args, check=True):
        env = profile.env(self.desktop, DBUS_SESSION_BUS_ADDRESS=bus.address)
        done = subprocess.run(["gdbus"] + list(args), env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=20)
        out, err = done.stdout.decode(), done.stderr.decode()
        if check and done.returncode != 0:
            raise AssertionError("gdbus %s failed: %s" % (" ".join(args), err))
        return done.returncode, out.strip(), err.strip()

    def call(self, profile, bus, method, *args, check=True):
        return self.gdbus(profile, bus, "call", "--session", "--dest", SERVICE, "--object-path", PATH, "--method",
                          "%s.%s" % (IFACE, method), *args, check=check)

    def add_on_bus(self, profile, bus, text):
        """AddMessage(text) with text passed as it is (gdbus would parse
        quotes and blanks in it): (the number it returned, None), or (None,
        the error's name and text)."""
        env = profile.env(self.desktop, DBUS_SESSION_BUS_ADDRESS=bus.address)
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--type=method_call", "--dest=" + SERVICE,
                               PATH, "%s.AddMessage" % IFACE, "string:" + text], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        if done.returncode != 0:
            return None, done.stderr.decode(errors="replace").strip()
        reply = done.stdout.decode().split()
        self.assertEqual(reply[-2], "int32", "AddMessage's reply: %r" % reply)
        return int(reply[-1]), None

    def start_on_bus(self, profile, bus):
        """Starts the note on the bus and waits until it answers there."""
        note = self.start_note(profile, DBUS_SESSION_BUS_ADDRESS=bus.address)
        note.window()

        def owned():
            if not note.running():
                raise AssertionError("notavo ended:\n" + note.output())
            _, out, _ = self.gdbus(profile, bus, "call", "--session", "--dest", "org.freedesktop.DBus",
                                   "--object-path", "/org/freedesktop/DBus", "--method",
                                   "org.freedesktop.DBus.NameHasOwner", SERVICE)
            return out == "(true,)"
        h.poll(owned, 10, message="the note on the session bus")
        return note


class NoteLooks:
    """What the note shows, compared pixel for pixel with a reference note."""

    def looks(self, note):
        """The count line and the message area of the note as on screen."""
        shot, geometry = note.shot()
        return {name: shot.crop(*checks.screen_rect(geometry, area)).data for name, area in AREAS.items()}

    def reference(self, settings):
        """How a note started on these settings shows its count line and
        message, once its credit picture has gone; that note is ended again."""
        profile = self.profile()
        profile.write_settings(settings)
        note = self.start_note(profile)
        window = note.window()
        checks.wait_credit_gone(self, note)
        look = self.looks(note)
        note.stop()
        h.poll(lambda: not self.desktop.search("--all", "--onlyvisible", "--name", "^Notavo$")
               or not self.desktop.is_viewable(window), 5, message="the reference note going")
        return look

    def wait_look(self, note, wanted, parts, timeout, what):
        def shows():
            now = self.looks(note)
            shows.last = {}
            for part in parts:
                width = AREAS[part][2]
                wrong = [(i // 3 % width, i // 3 // width) for i in range(0, len(now[part]), 3)
                         if now[part][i:i + 3] != wanted[part][i:i + 3]]
                if wrong:
                    shows.last[part] = "%d pixels differ, first at %r" % (len(wrong), wrong[:5])
            return not shows.last
        shows.last = None
        h.poll(shows, timeout, interval=0.05, message=what)
