"""Wayland compositors nested in a private Xvfb, for the note's tests in a
Wayland session (it runs there through the compositor's XWayland).

`NestedDesktop` starts Xvfb (the host: the compositor draws into a window on
it, and the pointer and keys reach the compositor through it) and a
compositor of the test's own with its XWayland; its `display` is XWayland's,
so `Note` and the window queries of `Desktop` talk to XWayland, while
screenshots and input go to the host. Everything is started with
harness.spawn and ended by its own process id (stop(), the tests' cleanups,
harness' exit handlers).

GNOME Shell runs in a Wayland session on a private session bus that is also
its system bus, with its settings in a private home (the keyfile settings
backend), the AppIndicator extension enabled before it starts or later.
"""

import glob
import os
import pwd
import re
import shutil
import subprocess
import tempfile
import time

import harness as h

APPINDICATOR = "ubuntu-appindicators@ubuntu.com"
EXTENSIONS = "/usr/share/gnome-shell/extensions"


def missing(*programs):
    """A skip reason naming the programs that are not installed, or None."""
    absent = [p for p in programs if not shutil.which(p)]
    return "not installed: %s (scripts/deps installs them)" % ", ".join(absent) if absent else None


def _xwayland_of(pid):
    """(display, auth file) of the XWayland that process pid started, or None."""
    for status in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(status) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[1]) != pid:
                continue
            with open(os.path.join(os.path.dirname(status), "cmdline"), "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
        except (OSError, IndexError, ValueError):
            continue
        if not argv or os.path.basename(argv[0]) != "Xwayland":
            continue
        display = next((a for a in argv[1:] if a.startswith(":")), None)
        auth = argv[argv.index("-auth") + 1] if "-auth" in argv else None
        if display:
            return display, auth
    return None


class NestedDesktop(h.Desktop):
    """A compositor nested in Xvfb; compositor: "gnome-shell", "weston" or
    "sway". sway refuses to run as root: it runs as `user`, and so must the
    X clients on its XWayland."""

    def __init__(self, compositor, extension=True, size=(1280, 800), user=None):
        super().__init__(wm=False, tray=False, size=size)
        self.compositor = compositor
        self.extension = extension
        self.user = user
        self.host = None  # the Xvfb display the compositor draws on
        self.xauthority = None
        self.shell = None
        if user:
            # Where the user can reach it: the tests' own folder is root's alone.
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = tempfile.mkdtemp(prefix="notavo-e2e-user.")
            self.home = os.path.join(self.root, "desktop-home")
            os.makedirs(self.home)
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        if user:
            entry = pwd.getpwnam(user)
            os.chmod(self.root, 0o755)
            for folder in (self.home, self.runtime):
                os.chown(folder, entry.pw_uid, entry.pw_gid)

    # Where programs go: XWayland, with its cookie.

    def env(self, **extra):
        return h.clean_env(DISPLAY=self.display, XAUTHORITY=self.xauthority, **extra)

    def _x_env(self):
        return self.env(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"), XDG_RUNTIME_DIR=None,
                        DBUS_SESSION_BUS_ADDRESS=self.bus)

    def run(self, *argv, check=True, timeout=20):
        # As the compositor's user: sway's XWayland takes no one else.
        done = subprocess.run(list(argv), env=self._x_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout, user=self.user)
        if check and done.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), done.returncode,
                                                       done.stderr.decode(errors="replace")))
        return done.stdout.decode(errors="replace")

    def host_env(self):
        return h.clean_env(DISPLAY=self.host)

    def _start_xvfb(self, number):
        # Until the compositor connects Xvfb has no client between commands,
        # and an X server resets when its last client leaves, refusing
        # connections meanwhile.
        xvfb, answer = h.spawn_announcing(lambda fd: ["Xvfb", ":%d" % number, "-displayfd", str(fd), "-screen", "0",
                                                      "%dx%dx24" % self.size, "-nolisten", "tcp", "-noreset"],
                                          env=h.clean_env(), log=self.log("xvfb"))
        if answer is None:
            return None, self._tail("xvfb")
        self.procs.append(xvfb)
        return ":" + answer, ""

    def start(self):
        super().start()  # Xvfb alone (no window manager, no tray)
        self.host = self.display
        if self.compositor == "gnome-shell":
            self._start_bus()
            if self.extension:
                self.set_extensions([APPINDICATOR])
        self.start_compositor()

    def _shell_env(self):
        home = self.home
        env = h.clean_env(DISPLAY=self.host, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                          XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                          XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=self.runtime)
        if self.compositor == "sway":
            env.update(WLR_BACKENDS="x11", WLR_RENDERER="pixman", WLR_X11_OUTPUTS="1", WLR_NO_HARDWARE_CURSORS="1")
        if self.compositor == "gnome-shell":
            env.update(DBUS_SESSION_BUS_ADDRESS=self.bus, DBUS_SYSTEM_BUS_ADDRESS=self.bus,
                       XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME",
                       MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % self.size, GSETTINGS_BACKEND="keyfile",
                       NO_AT_BRIDGE="1")
        return {k: v for k, v in env.items() if v is not None}

    def _start_bus(self):
        proc, self.bus = h.start_session_bus(self.log("dbus"), env=self._shell_env())
        self.procs.append(proc)

    def set_extensions(self, uuids):
        """The shell's enabled extensions, written to its settings file (read
        at its start, and followed while it runs)."""
        self._write_config(".config/glib-2.0/settings/keyfile",
                           "[org/gnome/shell]\nenabled-extensions=%r\nwelcome-dialog-last-shown-version='999'\n"
                           % (list(uuids),))

    def start_compositor(self):
        """Starts the compositor and waits until XWayland takes clients."""
        if self.compositor == "gnome-shell":
            argv = ["gnome-shell", "--nested", "--wayland"]
        elif self.compositor == "sway":
            # XWayland at once, a bar with a tray, the desktop's colour.
            config = self._write_config("sway.conf", "xwayland force\noutput * bg #%02x%02x%02x solid_color\n"
                                        % self.root_colour)
            if self.user:
                entry = pwd.getpwnam(self.user)
                os.chown(config, entry.pw_uid, entry.pw_gid)
            argv = ["sway", "--debug", "--config", config]
        else:
            config = self._write_config("weston.ini", "[core]\nxwayland=true\n[shell]\npanel-position=none\n"
                                        "background-color=0xff%02x%02x%02x\n" % self.root_colour)
            # No idle lock: a locked screen takes every click.
            argv = ["weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--idle-time=0", "--config=" + config,
                    "--width=%d" % self.size[0], "--height=%d" % self.size[1]]
        self.shell = h.spawn(argv, env=self._shell_env(), log=self.log(self.compositor), user=self.user)
        self.procs.append(self.shell)

        def xwayland():
            if self.shell.poll() is not None:
                raise RuntimeError("%s ended (%s): %s" % (self.compositor, self.shell.returncode,
                                                          self._tail(self.compositor)))
            if self.compositor == "weston":
                # weston starts XWayland when the first X client connects.
                said = re.search(r"xserver listening on display (:\d+)", self._tail(self.compositor))
                found = (said.group(1), None) if said else None
            elif self.compositor == "sway":
                said = re.search(r"Starting Xwayland on (:\d+)", h.tail(self.log(self.compositor), 1 << 20))
                found = (said.group(1), None) if said else None
            else:
                found = _xwayland_of(self.shell.pid)
            if not found:
                return None
            self.display, self.xauthority = found
            done = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20,
                                  user=self.user)
            return "window id" in done.stdout.decode(errors="replace")
        h.poll(xwayland, 60, interval=0.2, message="%s with XWayland managing windows" % self.compositor)
        if self.compositor == "weston":
            # weston's pointer follows the host's by its steps, not to its
            # place, and the first step counts from the host's corner (0,0)
            # wherever the pointer was: it stayed off by that much, and every
            # press and click landed elsewhere. Pressed against two opposite
            # corners it is where the host's is.
            self.host_xdotool("mousemove", 0, 0)
            self.host_xdotool("mousemove", self.size[0] - 1, self.size[1] - 1)
        if self.compositor == "gnome-shell":
            # The shell starts in the overview; a user's first key leaves it.
            h.poll(self._top_bar_shown, 30, interval=0.3, message="GNOME Shell's top bar")
            time.sleep(1.0)
            self.host_key("Escape")
            time.sleep(1.0)

    def _top_bar_shown(self):
        shot = self.screenshot()
        # Its top bar is dark; Xvfb's empty screen is black.
        return shot.pixel(self.size[0] // 4, 8) != (0, 0, 0)

    def stop_compositor(self):
        """Ends the compositor (and with it XWayland and every X client on it)."""
        if self.shell is not None:
            h.stop(self.shell)
            if self.shell in self.procs:
                self.procs.remove(self.shell)
            self.shell = None

    def enable_extension(self, uuid=APPINDICATOR):
        """Turns an extension on in the running shell, as `gnome-extensions enable` does."""
        self._extensions("EnableExtension", uuid)

    def disable_extension(self, uuid=APPINDICATOR):
        self._extensions("DisableExtension", uuid)

    def _extensions(self, method, uuid):
        done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                               "--object-path", "/org/gnome/Shell", "--method",
                               "org.gnome.Shell.Extensions." + method, uuid],
                              env=h.clean_env(DBUS_SESSION_BUS_ADDRESS=self.bus), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=20)
        if b"true" not in done.stdout:
            raise RuntimeError("%s %s failed: %s %s" % (method, uuid, done.stdout, done.stderr))

    def shell_log(self):
        return h.tail(self.log(self.compositor), 1 << 20)

    # The screen and the input are the host's.

    def screenshot(self):
        return h.Image.from_ppm(subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                                               env=self.host_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                               check=True, timeout=30).stdout)

    def host_xdotool(self, *args):
        done = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.host_env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=20)
        if done.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (args, done.stderr.decode(errors="replace")))
        return done.stdout.decode(errors="replace")

    def pointer_to(self, x, y):
        if self.host is None:  # Xvfb alone, while it starts
            return super().pointer_to(x, y)
        self.host_xdotool("mousemove", x, y)

    def host_key(self, *keys):
        self.host_xdotool("key", *keys)

    def click(self, x, y, button=1, repeat=1):
        self.host_xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", 80, button)

    def press(self, button=1):
        self.host_xdotool("mousedown", button)
        self.held.add(button)

    def release(self, button=1):
        self.host_xdotool("mouseup", button)
        self.held.discard(button)

    def glide(self, dx, dy, steps=12, pause=0.03):
        out = self.host_xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split())
        x0, y0 = int(values["X"]), int(values["Y"])
        args = []
        for i in range(1, steps + 1):
            args += ["mousemove", str(x0 + round(dx * i / steps)), str(y0 + round(dy * i / steps)), "sleep", str(pause)]
        self.host_xdotool(*args)
