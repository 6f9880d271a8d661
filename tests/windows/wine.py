"""Drives the Windows build of Notavo under Wine on the end-to-end suite's
private X server (tests/e2e/harness.py), like a user would.

Each test class gets a desktop (Xvfb and openbox; no tray host, so Wine keeps
its tray icons in a window of its own) and a fresh Wine prefix of its own,
removed with its server afterwards. Stored values are read back from the
prefix's registry with Wine's own reg tool.

Environment:
  NOTAVO_WINDOWS_DIR  what scripts/build-windows made (default: <source>/build-windows):
                      the program folder Notavo/ and the installer
Exits with 77 (skipped) when Wine or the Windows build is missing.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("NOTAVO_SOURCE_DIR") or os.path.normpath(os.path.join(HERE, "..", ".."))
WINDOWS_DIR = os.environ.get("NOTAVO_WINDOWS_DIR") or os.path.join(SOURCE_DIR, "build-windows")
PROGRAM_DIR = os.path.join(WINDOWS_DIR, "Notavo")
# The harness finds the shape files in the program folder it is given.
os.environ["NOTAVO_PROGRAM_DIR"] = PROGRAM_DIR
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "e2e"))

import harness as h  # noqa: E402


def _tool(*candidates):
    for name in candidates:
        path = shutil.which(name) or (name if os.path.isabs(name) else None)
        if path and os.access(path, os.X_OK):
            return path
    return None


WINE = _tool("wine64", "/usr/lib/wine/wine64")
WINESERVER = _tool("wineserver64", "/usr/lib/wine/wineserver64", "wineserver", "/usr/lib/wine/wineserver")

NOTE_KEY = r"HKCU\Software\Notavo\Notavo"
RUN_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run"

# Slower than a native program: every start loads the Windows side of Wine.
START_TIMEOUT = 60


def windows_path(path):
    """A Unix path as Wine's Z: drive shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def missing():
    """Why the suite cannot run here, or None."""
    if not WINE or not WINESERVER:
        return "Wine not found: install wine64"
    if not os.path.isfile(os.path.join(PROGRAM_DIR, "notavo.exe")):
        return "no Windows build in %s: run scripts/build-windows" % WINDOWS_DIR
    return None


def group_pids(leader):
    """The processes of a process group."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == leader:  # pgrp
                pids.append(int(entry))
    return pids


def search_group(desktop, leader, *criteria):
    found = []
    for pid in group_pids(leader):
        found += [w for w in desktop.search("--pid", str(pid), *criteria) if w not in found]
    return found


class WinePrefix:
    """A fresh Wine prefix with its server running, on a desktop's display
    (or none)."""

    def __init__(self, desktop=None):
        self.path = tempfile.mkdtemp(prefix="notavo-wine.", dir=os.environ.get("NOTAVO_TEST_ROOT") or None)
        env = desktop.env() if desktop else h.clean_env()
        home = os.path.join(self.path, "home")
        os.makedirs(home)
        env.update(WINEPREFIX=os.path.join(self.path, "prefix"), WINEDEBUG="-all", HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   # No browser engine or .NET downloads, no menu entries in the Unix home.
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.env = env
        self.drive_c = os.path.join(env["WINEPREFIX"], "drive_c")
        # The prefix folder must exist before the server starts; the server
        # stays for the whole class, so each program finds it warm.
        os.makedirs(env["WINEPREFIX"])
        subprocess.run([WINESERVER, "-p"], env=env, check=True, timeout=30, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        done = self.run("wineboot", "--init", timeout=240, check=False)
        if done.returncode != 0:
            raise RuntimeError("wineboot --init failed (%d): %s" % (done.returncode, done.stdout[-2000:]))

    def run(self, *args, timeout=60, check=True, cwd=None):
        """Runs a Windows program to its end; returns the CompletedProcess (text)."""
        # Output through a file, not a pipe: services the program starts keep
        # its handles open long after it ends.
        with tempfile.TemporaryFile(dir=self.path) as out:
            done = subprocess.run([WINE] + [str(a) for a in args], env=self.env, cwd=cwd, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=subprocess.STDOUT, timeout=timeout)
            out.seek(0)
            done.stdout = out.read().decode(errors="replace")
        if check and done.returncode != 0:
            raise RuntimeError("wine %s failed (%d): %s" % (" ".join(map(str, args)), done.returncode, done.stdout))
        return done

    def reg_values(self, key):
        """The values of a registry key: {name: (type, data)}; None when the
        key does not exist."""
        done = self.run("reg", "query", key, check=False)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.splitlines():
            found = re.match(r"^    (.*?)    (REG_[A-Z_]+)(?:    (.*))?$", line.rstrip("\r"))
            if found:
                values[found.group(1)] = (found.group(2), found.group(3) or "")
        return values

    def reg_value(self, key, name):
        """The data of one value as text, or None when it is absent."""
        values = self.reg_values(key) or {}
        return values[name][1] if name in values else None

    def reg_delete(self, key, name=None):
        args = ["reg", "delete", key] + (["/v", name] if name is not None else []) + ["/f"]
        self.run(*args, check=False)

    def stop(self):
        try:
            subprocess.run([WINESERVER, "-k"], env=self.env, timeout=30, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            subprocess.run([WINESERVER, "-w"], env=self.env, timeout=30)
        except (subprocess.TimeoutExpired, OSError):
            pass
        shutil.rmtree(self.path, ignore_errors=True)


class WineProfile:
    """The note's whole store in a Wine prefix: its registry key under
    HKEY_CURRENT_USER and its Run value; cleared when made and removed."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.root = tempfile.mkdtemp(prefix="notavo-wine-run.", dir=os.environ.get("NOTAVO_TEST_ROOT") or None)
        self.clear()

    def clear(self):
        self.prefix.reg_delete(r"HKCU\Software\Notavo")
        self.prefix.reg_delete(RUN_KEY, "Notavo")

    def value(self, section, key):
        return self.prefix.reg_value(NOTE_KEY + "\\" + section, key)

    def run_value(self):
        return self.prefix.reg_value(RUN_KEY, "Notavo")

    def snapshot(self):
        """Every stored value of the note and its Run value."""
        done = self.prefix.run("reg", "query", r"HKCU\Software\Notavo", "/s", check=False)
        return done.stdout, self.run_value()

    def remove(self):
        self.clear()
        shutil.rmtree(self.root, ignore_errors=True)


class WineNote(h.Note):
    """One run of notavo.exe (or another program of the folder) under Wine,
    started from the program folder as the Start-menu shortcut starts it."""

    def __init__(self, desktop, profile, args=(), program="notavo.exe", folder=PROGRAM_DIR, windows_folder=None):
        # windows_folder: the folder as Windows names it (an installed copy).
        self.desktop, self.profile = desktop, profile
        self.log = os.path.join(profile.root, "%s-%d.log" % (program, time.monotonic_ns()))
        self.started = time.monotonic()
        target = windows_folder + "\\" + program if windows_folder else os.path.join(folder, program)
        self.proc = h.spawn([WINE, target] + list(args), env=profile.prefix.env, cwd=folder, log=self.log)
        self._window = None

    def search(self, *criteria):
        """Windows of this run matching an xdotool search. Wine may start the
        Windows process as a child of the one started here; either way it
        stays in that process's group."""
        return search_group(self.desktop, self.pid, *criteria)

    def windows(self):
        return self.search("--all", "--onlyvisible", "--name", ".*")

    def window(self, timeout=START_TIMEOUT):
        if self._window is None:
            def found():
                if not self.running():
                    raise AssertionError("notavo.exe ended (status %s) before its window showed:\n%s"
                                         % (self.proc.returncode, self.output()))
                ids = self.search("--all", "--onlyvisible", "--name", "^Notavo$")
                return ids[0] if ids else None
            self._window = h.poll(found, timeout, message="the note window of notavo.exe")
        return self._window

    def window_titled(self, title, timeout=10, exclude=()):
        def found():
            if not self.running():
                raise AssertionError("the program ended (status %s) before a window %r showed:\n%s"
                                     % (self.proc.returncode, title, self.output()))
            for window in self.search("--all", "--onlyvisible", "--name", "^%s$" % h.ere_escape(title)):
                if window not in exclude and self.desktop.window_name(window) == title:
                    return window
            return None
        return h.poll(found, timeout, message="a window titled %r" % title)

    def wait_exit(self, timeout=30):
        return super().wait_exit(timeout)


class WineTestCase(h.E2ETestCase):
    """E2ETestCase whose programs run under Wine, one prefix per class."""

    tray = False
    prefix = None

    @classmethod
    def setUpClass(cls):
        reason = missing()
        if reason:
            raise unittest.SkipTest(reason)
        super().setUpClass()
        try:
            cls.prefix = WinePrefix(cls.desktop)
        except BaseException:
            super().tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.prefix:
            cls.prefix.stop()
            cls.prefix = None
        super().tearDownClass()

    def profile(self):
        p = WineProfile(self.prefix)
        self._profiles.append(p)
        return p

    def start_note(self, profile=None, args=(), **extra_env):
        note = WineNote(self.desktop, profile or self.profile(), args)
        self._notes.append(note)
        return note

    def start_program(self, name, args=(), profile=None):
        """Another program of the folder (the shape editor: "notavo-shape-editor"),
        Unix paths among its arguments given as Windows paths."""
        profile = profile or self.profile()
        args = [windows_path(a) if os.path.isabs(a) else a for a in args]
        run = WineNote(self.desktop, profile, args, program=name + ".exe")
        run.proc.log = run.log
        self._programs.append(run.proc)
        return run.proc

    def program_window(self, proc, title, timeout=START_TIMEOUT):
        def found():
            if proc.poll() is not None:
                raise AssertionError("%s ended (status %s) before its window %r showed"
                                     % (proc.args[1], proc.returncode, title))
            ids = search_group(self.desktop, proc.pid, "--all", "--onlyvisible", "--name", "^%s$" % h.ere_escape(title))
            return ids[0] if ids else None
        return h.poll(found, timeout, message="the window %r" % title)


def start_menu(prefix):
    """The all-users Start-menu folder of the prefix."""
    found = glob.glob(os.path.join(prefix.drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs"))
    return found[0] if found else os.path.join(prefix.drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu",
                                               "Programs")


def read_shortcut(path):
    """The target-less strings of a shell link (.lnk): {"name", "relative",
    "workdir", "args", "icon"} as far as the link holds them."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x4c\x00\x00\x00":
        raise ValueError("%s is not a shell link" % path)
    flags = int.from_bytes(data[0x14:0x18], "little")
    pos = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        pos += 2 + int.from_bytes(data[pos:pos + 2], "little")
    if flags & 0x2:  # HasLinkInfo
        pos += int.from_bytes(data[pos:pos + 4], "little")
    unicode = bool(flags & 0x80)
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workdir"), (0x20, "args"), (0x40, "icon")):
        if flags & bit:
            count = int.from_bytes(data[pos:pos + 2], "little")
            pos += 2
            size = count * 2 if unicode else count
            raw = data[pos:pos + size]
            pos += size
            # Some writers count the terminating NUL too.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
    return strings


def main():
    reason = missing()
    if reason:
        print("skipped: " + reason)
        sys.exit(77)
    h.main()
