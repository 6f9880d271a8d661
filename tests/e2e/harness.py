"""Drives the real Notavo program on a private X server, like a user would.

A test file builds one `Desktop` (Xvfb, openbox, a solid root colour and a
trayer tray host; or another window manager, a panel with a task list, a
wider screen, as the test class asks) in setUpClass and starts the note with `Note` inside a fresh
`Profile` (HOME, XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR of its own), so no test ever
reads or writes a real user's files or talks to the user's session.

Everything started here is stopped by process group: by the context managers,
by `E2ETestCase` cleanups, at interpreter exit, on SIGTERM, and (through
PR_SET_PDEATHSIG) by the kernel when this process dies, so an aborted run
leaves no X server behind.

Only the standard library is used; screenshots come from ImageMagick's
`import -window root` (xwd paints the cut-away parts of shaped windows black)
and are read as PPM.

Environment:
  NOTAVO_SOURCE_DIR   the source tree (default: two folders up from here)
  NOTAVO_BUILD_DIR    the build tree (default: <source>/build)
  NOTAVO_PROGRAM_DIR  the program's folder (default: <build>/bin)
  NOTAVO_E2E_SHOTS    where failure screenshots go (default: <build>/e2e-failures)
"""

import atexit
import configparser
import ctypes
import os
import pwd
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("NOTAVO_SOURCE_DIR") or os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD_DIR = os.environ.get("NOTAVO_BUILD_DIR") or os.path.join(SOURCE_DIR, "build")
PROGRAM_DIR = os.environ.get("NOTAVO_PROGRAM_DIR") or os.path.join(BUILD_DIR, "bin")
SHOTS_DIR = os.environ.get("NOTAVO_E2E_SHOTS") or os.path.join(BUILD_DIR, "e2e-failures")

SCREEN_W, SCREEN_H = 1024, 768
ROOT_COLOUR = (0x3A, 0x6E, 0xA5)  # a blue that the note picture does not use

# The note picture's size; places on the note (CONTROLS, shapes, "client
# points") are pixels of the picture. The frameless window shows the picture
# from row PICTURE_TOP on, where the sheet begins: the white rows above it,
# cut away by the outline anyway, lie outside the window.
NOTE_W, NOTE_H = 320, 200
PICTURE_TOP = 30
WINDOW_W, WINDOW_H = NOTE_W, NOTE_H - PICTURE_TOP
TOP_LIMIT = 0  # the window's top, and so the sheet's, stays on the screen
CONTROLS = {
    "labMessageCount": (48, 40, 177, 17),
    "labMessage": (33, 56, 192, 81),
    "btnMoveUp": (224, 56, 17, 19),
    "btnMoveDown": (224, 118, 17, 19),
    "btnEdit": (40, 136, 105, 19),
    "Picture1": (0, 0, 25, 25),
}
MESSAGE_AREA = CONTROLS["labMessage"]


def ere_escape(text):
    """text as a POSIX extended regular expression that matches it literally
    (xdotool's searches take those)."""
    return "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in text)


class Timeout(AssertionError):
    """A condition did not come true in time; a test failure, not an error."""


def read_line(fd, timeout):
    """The first line a starting server writes to fd (its display or bus
    address), stripped; None when it ends or stays silent for timeout s."""
    line = b""
    deadline = time.monotonic() + timeout
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(fd, 256) if ready else b""
        if not chunk:
            return None
        line += chunk
    return line.decode().strip()


def tail(log, size=2000):
    """The end of a log file, or "" when there is none."""
    try:
        with open(log, "rb") as f:
            return f.read()[-size:].decode(errors="replace")
    except OSError:
        return ""


def poll(condition, timeout, interval=0.05, message="condition"):
    """Calls condition until it returns something truthy and returns that.

    Raises Timeout after `timeout` seconds; the message tells what was awaited
    and, when condition keeps a `last` attribute, what was seen last.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            seen = getattr(condition, "last", None)
            seen = "" if seen is None else "; last seen: %.300r" % (seen,)
            raise Timeout("%s not met within %.1f s%s" % (message, timeout, seen))
        time.sleep(interval)


# --- processes -------------------------------------------------------------

_started = []


def _die_with_parent():
    # Runs in the child between fork and exec: a killed test run takes its
    # X server and programs with it.
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def spawn(argv, env, cwd=None, log=None, pass_fds=(), user=None):
    """Starts argv in a process group of its own; output goes to the log file.
    user: the name of another user to run it as (the tests must run as root)."""
    out = open(log, "ab") if log else subprocess.DEVNULL
    as_user = {}
    if user:
        entry = pwd.getpwnam(user)
        as_user = dict(user=entry.pw_uid, group=entry.pw_gid, extra_groups=[])
    try:
        proc = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True, preexec_fn=_die_with_parent, pass_fds=pass_fds, **as_user)
    finally:
        if log:
            out.close()
    _started.append(proc)
    return proc


def spawn_announcing(argv, env, log, timeout=20):
    """Starts a server that writes where it listens (a display number, a bus
    address) as one line to a descriptor it is given, and waits for that line.
    argv(fd) is the command line. Returns (process, line); a server that ends
    or stays silent is stopped and the line is None."""
    read_fd, write_fd = os.pipe()
    try:
        proc = spawn(argv(write_fd), env=env, log=log, pass_fds=(write_fd,))
        os.close(write_fd)
        write_fd = None
        line = read_line(read_fd, timeout)
        if line is None:
            stop(proc)
        return proc, line
    finally:
        os.close(read_fd)
        if write_fd is not None:
            os.close(write_fd)


def start_session_bus(log, env=None, config=None):
    """A dbus-daemon of the test's own: (process, address). By default a
    standard session bus, which starts the services it knows (xfconfd) with
    env, so they read that HOME; config names another bus configuration."""
    proc, address = spawn_announcing(lambda fd: ["dbus-daemon", "--nofork", "--nopidfile", "--print-address=%d" % fd,
                                                 "--config-file=" + config if config else "--session"],
                                     env=env or clean_env(), log=log)
    if address is None:
        raise RuntimeError("dbus-daemon did not start: " + tail(log))
    return proc, address


def stop(proc, grace=2.0):
    """Ends proc and its process group: SIGTERM, then SIGKILL after grace seconds."""
    if proc is None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
        if proc.poll() is not None:
            break
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            break
        try:
            proc.wait(wait)
            break
        except subprocess.TimeoutExpired:
            continue
    # The group may outlive its leader (children of the program).
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    if proc in _started:
        _started.remove(proc)


def _stop_all():
    for proc in reversed(list(_started)):
        stop(proc, grace=0.5)


atexit.register(_stop_all)


def _on_sigterm(signum, frame):
    # ctest sends SIGTERM on timeout: unwind so finally blocks and atexit run.
    raise SystemExit(128 + signum)


signal.signal(signal.SIGTERM, _on_sigterm)


def clean_env(**extra):
    """The environment for programs on the private display: nothing that
    reaches the user's own session (D-Bus, Wayland, sound server, X auth)."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "XAUTHORITY",
                 "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                 "PULSE_SERVER", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_SCALE_FACTOR",
                 "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"):
        env.pop(name, None)
    env.update({k: v for k, v in extra.items() if v is not None})
    return env


def _temp_root():
    base = os.environ.get("NOTAVO_TEST_ROOT") or None
    return tempfile.mkdtemp(prefix="notavo-e2e.", dir=base)


# --- pictures --------------------------------------------------------------


class Image:
    """An RGB picture: width, height and 3 bytes per pixel, row by row."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, blob):
        # P6 header: magic, width, height, maxval, each followed by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while blob[pos:pos + 1].isspace():
                pos += 1
            if blob[pos:pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end:end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit P6 picture: %r" % (fields,))
        width, height = int(fields[1]), int(fields[2])
        data = blob[pos + 1:pos + 1 + width * height * 3]
        if len(data) != width * height * 3:
            raise ValueError("short picture data")
        return cls(width, height, data)

    @classmethod
    def load(cls, path):
        """Reads any picture ImageMagick reads (PNG here) as 8-bit RGB."""
        blob = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "ppm:-"], check=True,
                              stdout=subprocess.PIPE, timeout=30).stdout
        return cls.from_ppm(blob)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, w, h):
        rows = []
        for row in range(y, y + h):
            i = (row * self.width + x) * 3
            rows.append(self.data[i:i + w * 3])
        return Image(w, h, b"".join(rows))

    def save(self, path):
        """Writes the picture as PNG (through ImageMagick)."""
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        subprocess.run(["convert", "ppm:-", "png:" + path], input=header + self.data, check=True, timeout=30)


def close(a, b, tolerance=8):
    """True when two RGB colours differ by at most tolerance in every channel."""
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def difference(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


NOTE_PICTURE = os.path.join(SOURCE_DIR, "assets", "note.png")


def note_picture(test):
    """The note picture from the source tree, or skips the test without it."""
    if not os.path.exists(NOTE_PICTURE):
        test.skipTest("assets/note.png is not in the source tree yet: the note's pixels cannot be checked")
    picture = Image.load(NOTE_PICTURE)
    if (picture.width, picture.height) != (NOTE_W, NOTE_H):
        test.fail("assets/note.png is %dx%d, the note is %dx%d" % (picture.width, picture.height, NOTE_W, NOTE_H))
    return picture


# --- shapes ----------------------------------------------------------------


def read_shape(path):
    """The corners of a 2DPOLY shape file, in client pixels; None if absent."""
    try:
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")
    except FileNotFoundError:
        return None
    if lines[0] != "2DPOLY":
        raise ValueError("%s is not a shape file" % path)
    count = int(lines[1].strip())
    numbers = [int(v.strip()) for v in lines[2:2 + 2 * count]]
    return list(zip(numbers[0::2], numbers[1::2]))


def inside(corners, x, y):
    """Even-odd test of a point (pixel centre) against the polygon."""
    px, py = x + 0.5, y + 0.5
    result = False
    n = len(corners)
    for i in range(n):
        (xi, yi), (xj, yj) = corners[i], corners[(i + 1) % n]
        if (yi > py) != (yj > py) and px < xi + (xj - xi) * (py - yi) / (yj - yi):
            result = not result
    return result


def edge_distance(corners, x, y):
    """The distance of a pixel centre from the polygon's nearest edge."""
    px, py = x + 0.5, y + 0.5
    best = float("inf")
    n = len(corners)
    for i in range(n):
        (ax, ay), (bx, by) = corners[i], corners[(i + 1) % n]
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
        cx, cy = ax + t * dx, ay + t * dy
        best = min(best, ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5)
    return best


def outline():
    """The note's outline from the program's folder, or None when it is absent."""
    corners = read_shape(os.path.join(PROGRAM_DIR, "menuskin.dat"))
    return corners if corners and len(corners) >= 3 else None


def in_rect(x, y, rect, margin=0):
    rx, ry, rw, rh = rect
    return rx - margin <= x < rx + rw + margin and ry - margin <= y < ry + rh + margin


# --- the X session ---------------------------------------------------------


class Rect(tuple):
    """A window's place and size: x, y, width, height (screen pixels)."""

    def __new__(cls, x, y, w, h):
        return super().__new__(cls, (x, y, w, h))

    x = property(lambda self: self[0])
    y = property(lambda self: self[1])
    w = property(lambda self: self[2])
    h = property(lambda self: self[3])
    right = property(lambda self: self[0] + self[2])
    bottom = property(lambda self: self[1] + self[3])


def on_screen(geometry, x, y):
    """A point of the note picture as a screen point, given the window's place."""
    return geometry.x + x, geometry.y - PICTURE_TOP + y


def on_picture(geometry, sx, sy):
    """A screen point as a point of the note picture, given the window's place."""
    return sx - geometry.x, sy - geometry.y + PICTURE_TOP


# Window managers and panels a Desktop can run, all from Debian packages.
WINDOW_MANAGERS = ("openbox", "xfwm4", "icewm")
PANELS = ("tint2", "xfce4-panel")

# The classes of the windows that hold each host's task list.
TASK_LIST_CLASSES = {"tint2": "^tint2$", "xfce4-panel": "^xfce4-panel$", "icewm": "^TaskBar$"}


class Desktop:
    """A private X server with a window manager (openbox unless told), a solid
    root colour, a tray host (trayer) and, when asked, a panel with a task list.

    wm: True or "openbox", "xfwm4", "icewm", or False for none.
    size: the X screen's size (one monitor unless the test sets up more).
    panel: None, "tint2" or "xfce4-panel" (its Window Buttons only); IceWM
    brings its own task bar. The task list lies in TASK_LIST_AREA.
    """

    def __init__(self, wm=True, tray=True, root_colour=ROOT_COLOUR, panel=None, size=(SCREEN_W, SCREEN_H)):
        self.size = size
        self.wm = "openbox" if wm is True else wm
        self.tray, self.root_colour, self.panel = tray, root_colour, panel
        if self.wm and self.wm not in WINDOW_MANAGERS:
            raise ValueError("no such window manager here: %r" % (self.wm,))
        if self.panel and self.panel not in PANELS:
            raise ValueError("no such panel here: %r" % (self.panel,))
        self.bus = None
        self.procs = []
        self.held = set()
        self.display = None
        self.root = _temp_root()
        self.home = os.path.join(self.root, "desktop-home")
        os.makedirs(self.home)

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def log(self, name):
        return os.path.join(self.root, name + ".log")

    def env(self, **extra):
        return clean_env(DISPLAY=self.display, **extra)

    def _x_env(self):
        return self.env(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_RUNTIME_DIR=None, DBUS_SESSION_BUS_ADDRESS=self.bus)

    def start(self):
        # A random high display number rather than the first free one: an X
        # server that is just ending elsewhere removes its socket after its
        # lock, and would take the socket of a new server on the same number.
        last_error = ""
        for number in random.sample(range(200, 3000), 8):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            self.display, last_error = self._start_xvfb(number)
            if self.display:
                break
        else:
            raise RuntimeError("no X server could start: " + last_error)

        if self.wm == "xfwm4" or self.panel == "xfce4-panel":
            self._start_bus()
        if self.wm:
            self._start_wm()
        # After the window manager: openbox paints the root black.
        self.run("xsetroot", "-solid", "#%02x%02x%02x" % self.root_colour)
        self.tray_proc = None
        if self.panel:
            self._start_panel()
        if self.tray:
            self.start_tray()
        self.pointer_to(5, SCREEN_H // 2)

    def start_tray(self):
        """Starts trayer, the tray host, and waits for its panel on screen."""
        # Beside a task list along the bottom edge, trayer takes the top-left corner.
        bottom = not (self.panel or self.wm == "icewm")
        edge = ["--edge", "bottom", "--align", "right"] if bottom else ["--edge", "top", "--align", "left"]
        self.tray_proc = tray = spawn(["trayer"] + edge + ["--widthtype", "pixel",
                                       "--width", "120", "--height", "24", "--transparent", "false"],
                                      env=self._x_env(), log=self.log("trayer"))
        self.procs.append(tray)
        self.tray = True

        def panel():
            if tray.poll() is not None:
                raise RuntimeError("trayer ended (%s): %s" % (tray.returncode, self._tail("trayer")))
            return self.search("--onlyvisible", "--class", "trayer")
        poll(panel, timeout=20, message="trayer's panel on screen")

    def stop_tray(self):
        """Ends trayer as a crash would (SIGKILL) and waits for its panel to go."""
        if self.tray_proc is not None:
            self.tray_proc.send_signal(signal.SIGKILL)
            stop(self.tray_proc)
            if self.tray_proc in self.procs:
                self.procs.remove(self.tray_proc)
            self.tray_proc = None
        self.tray = False
        poll(lambda: not self.search("--onlyvisible", "--class", "trayer"), 10, message="trayer's panel gone")

    def _start_bus(self):
        """A session bus of this desktop's own for the XFCE programs (their
        settings daemon is started on it); the note is never given it."""
        # Services it starts (xfconfd) read this desktop's settings.
        proc, self.bus = start_session_bus(self.log("dbus"), env=clean_env(HOME=self.home,
                                                                          XDG_CONFIG_HOME=os.path.join(self.home, ".config")))
        self.procs.append(proc)

    def _write_config(self, relative, text):
        path = os.path.join(self.home, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def _start_wm(self):
        env = self._x_env()
        if self.wm == "openbox":
            argv = ["openbox"]
        elif self.wm == "xfwm4":
            argv = ["xfwm4", "--compositor=off"]
        else:
            # IceWM's task bar along the bottom with nothing on it that
            # changes by itself (clock, monitors) and no tray of its own.
            folder = os.path.join(self.home, ".icewm")
            self._write_config(".icewm/preferences", "\n".join([
                "TaskBarAtTop=0", "TaskBarShowClock=0", "TaskBarShowAPMStatus=0", "TaskBarShowCPUStatus=0",
                "TaskBarShowMEMStatus=0", "TaskBarShowNetStatus=0", "TaskBarShowMailboxStatus=0",
                "TaskBarShowWorkspaces=0", "TaskBarShowStartMenu=0", "TaskBarShowWindowListMenu=0",
                "TaskBarShowShowDesktopButton=0", "TaskBarEnableSystemTray=0", "TaskBarShowTray=0",
                "TaskBarAutoHide=0", "ShowTaskBar=1", "TaskBarDoubleHeight=0", "ShowPopupsAbovePointer=0",
                "DesktopBackgroundColor=\"\"", "SupportSemitransparency=0", ""]))
            env["ICEWM_PRIVCFG"] = folder
            argv = ["icewm", "--replace"]
        self.procs.append(spawn(argv, env=env, log=self.log(self.wm)))
        wm = self.procs[-1]

        def managing():
            if wm.poll() is not None:
                raise RuntimeError("%s ended (%s): %s" % (self.wm, wm.returncode, self._tail(self.wm)))
            # The check window comes early in a manager's start; the work
            # area only once it manages windows. A window mapped in between
            # may stay unmanaged and unmapped.
            return ("window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
                    and "=" in self.run("xprop", "-root", "_NET_WORKAREA", check=False))
        poll(managing, timeout=20, message="%s managing the screen" % self.wm)

    def _start_panel(self):
        if self.panel == "tint2":
            config = self._write_config("tint2rc", "\n".join([
                "panel_items = T", "panel_position = bottom left horizontal", "panel_size = 600 30",
                "panel_layer = top", "strut_policy = follow_size", "panel_background_id = 0",
                "taskbar_mode = single_desktop", "task_text = 1", "task_icon = 1", "task_maximum_size = 140 30",
                "mouse_effects = 0", "urgent_nb_of_blink = 0", ""]))
            argv = ["tint2", "-c", config]
        else:
            # One panel along the bottom edge holding only Window Buttons.
            self._write_config(".config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="58"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
  </property>
</channel>
""")
            argv = ["xfce4-panel", "--disable-wm-check"]
        self.procs.append(spawn(argv, env=self._x_env(), log=self.log(self.panel)))
        panel = self.procs[-1]

        def shown():
            if panel.poll() is not None:
                raise RuntimeError("%s ended (%s): %s" % (self.panel, panel.returncode, self._tail(self.panel)))
            return self.search("--onlyvisible", "--class", TASK_LIST_CLASSES[self.panel])
        poll(shown, timeout=30, message="%s on screen" % self.panel)

    def task_list_area(self):
        """The place of the window that holds the task list (the panel's, or
        IceWM's task bar)."""
        host = self.panel or self.wm
        if host not in TASK_LIST_CLASSES:
            raise AssertionError("this desktop has no task list")
        for window in self.search("--onlyvisible", "--class", TASK_LIST_CLASSES[host]):
            g = self.geometry(window)
            # IceWM has more windows of its class; its task bar lies along the bottom.
            if g.w >= 300 and g.h <= 60 and g.bottom >= SCREEN_H - 2:
                return g
        raise AssertionError("the task list of %s is not on screen" % host)

    def _start_xvfb(self, number):
        """Starts Xvfb on display number; (":number", "") once it accepts
        clients, else (None, why)."""
        # Xvfb writes the display number once it is ready; EOF means it gave up.
        xvfb, answer = spawn_announcing(lambda fd: ["Xvfb", ":%d" % number, "-displayfd", str(fd), "-screen", "0",
                                                    "%dx%dx24" % self.size, "-nolisten", "tcp"],
                                        env=clean_env(), log=self.log("xvfb"))
        if answer is None:
            return None, self._tail("xvfb")
        self.procs.append(xvfb)
        return ":" + answer, ""

    def stop(self):
        for proc in reversed(self.procs):
            stop(proc)
        self.procs = []
        shutil.rmtree(self.root, ignore_errors=True)

    def _tail(self, name):
        return tail(self.log(name))

    # Commands on the display.

    def run(self, *argv, check=True, timeout=20):
        done = subprocess.run(list(argv), env=self._x_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout)
        if check and done.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), done.returncode, done.stderr.decode(errors="replace")))
        return done.stdout.decode(errors="replace")

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *[str(a) for a in args], check=check)

    def search(self, *criteria):
        """Window ids matching an xdotool search (empty list for none)."""
        out = self.run("xdotool", "search", *criteria, check=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        """The window's place on the screen and its size, from xwininfo."""
        info = {}
        for line in self.run("xwininfo", "-id", str(window)).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        return Rect(int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                    int(info["Width"]), int(info["Height"]))

    def is_viewable(self, window):
        out = self.run("xwininfo", "-id", str(window), check=False)
        return "IsViewable" in out

    def window_name(self, window):
        """The window's title ("" for none, None once the window is gone)."""
        done = subprocess.run(["xdotool", "getwindowname", str(window)], env=self._x_env(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        return done.stdout.decode(errors="replace").rstrip("\n") if done.returncode == 0 else None

    def active_window(self):
        out = self.xdotool("getactivewindow", check=False).strip()
        return int(out) if out.isdigit() else None

    def activate(self, window, timeout=5):
        """Gives window the keyboard focus and waits until it has it."""
        def active():
            if self.active_window() == window:
                return True
            self.xdotool("windowactivate", window, check=False)
            return False
        poll(active, timeout, interval=0.1, message="window %d taking the focus" % window)

    def tray_panel(self):
        """The place and size of trayer's panel on the screen."""
        # A busy X server may answer a search without it for a moment.
        try:
            panels = poll(lambda: self.search("--onlyvisible", "--class", "trayer"), 5, interval=0.1,
                          message="trayer's panel on screen")
        except Timeout:
            raise AssertionError("trayer's panel is not on screen")
        return self.geometry(panels[0])

    def click(self, x, y, button=1):
        """Moves the pointer to a screen point and clicks there."""
        self.pointer_to(x, y)
        self.xdotool("click", button)

    def screenshot(self):
        return Image.from_ppm(subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                                             env=self._x_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                             check=True, timeout=30).stdout)

    def save_screenshot(self, name, folder=None):
        """Saves the screen as <folder>/<name>.png and returns the path."""
        folder = folder or SHOTS_DIR
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        self.screenshot().save(path)
        return path

    # The pointer and the keyboard.

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WINDOW"])

    def root_window(self):
        return int(self.run("xwininfo", "-root").split("Window id:")[1].split()[0], 16)

    def pointer_to(self, x, y):
        self.xdotool("mousemove", x, y)

    def press(self, button=1):
        self.xdotool("mousedown", button)
        self.held.add(button)

    def release(self, button=1):
        self.xdotool("mouseup", button)
        self.held.discard(button)

    def release_all(self):
        """Lets go of every button still held, so no test leaves a grab behind."""
        for button in list(self.held):
            self.release(button)

    def glide(self, dx, dy, steps=12, pause=0.02):
        """Moves the pointer by (dx, dy) in small steps, as a hand would."""
        x0, y0, _ = self.pointer()
        args = []
        for i in range(1, steps + 1):
            args += ["mousemove", str(x0 + round(dx * i / steps)), str(y0 + round(dy * i / steps)), "sleep", str(pause)]
        self.xdotool(*args)

    def key(self, *keys, window=None):
        args = ["key"] + (["--window", window] if window else []) + list(keys)
        self.xdotool(*args)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)


# --- a run of the note -----------------------------------------------------


class Profile:
    """A fresh home, config, state and runtime folder: the note's whole settings
    store and its earlier lists."""

    def __init__(self):
        self.root = _temp_root()
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.root, "config")
        self.runtime = os.path.join(self.root, "runtime")
        self.state = os.path.join(self.root, "state")
        for folder in (self.home, self.config, self.runtime, self.state):
            os.makedirs(folder)
        os.chmod(self.runtime, 0o700)

    @property
    def settings_path(self):
        return os.path.join(self.config, "Notavo", "Notavo.conf")

    def settings(self):
        """The settings file as a case-sensitive ConfigParser (empty if absent)."""
        parser = configparser.ConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        try:
            with open(self.settings_path, encoding="utf-8") as f:
                parser.read_file(f)
        except FileNotFoundError:
            pass
        return parser

    def value(self, section, key):
        """One stored value, or None when absent."""
        parser = self.settings()
        return parser.get(section, key) if parser.has_option(section, key) else None

    def write_settings(self, sections):
        """Writes a settings store before the note starts: {section: {key: text}}."""
        os.makedirs(os.path.dirname(self.settings_path), exist_ok=True)
        with open(self.settings_path, "w", encoding="utf-8") as f:
            for section, values in sections.items():
                f.write("[%s]\n" % section)
                for key, text in values.items():
                    f.write("%s=%s\n" % (key, text))
                f.write("\n")

    @property
    def autostart_path(self):
        return os.path.join(self.config, "autostart", "Notavo.desktop")

    def autostart_entry(self):
        """The keys of the [Desktop Entry] group of the note's autostart entry
        as written (values not unescaped), or None when there is no entry."""
        try:
            with open(self.autostart_path, encoding="utf-8") as f:
                text = f.read()
        except FileNotFoundError:
            return None
        keys, group = {}, None
        for line in text.splitlines():
            if line.startswith("["):
                group = line.strip()
            elif group == "[Desktop Entry]" and "=" in line and not line.lstrip().startswith("#"):
                key, _, value = line.partition("=")
                keys[key.strip()] = value.strip()
        return keys

    def snapshot(self):
        """Every file under the config folder: path -> (bytes, mtime_ns). The
        writers' lock beside the settings file holds no data: any writer, also
        one that is refused, may make it."""
        files = {}
        for folder, _, names in os.walk(self.config):
            for name in names:
                if name.endswith(".conf.writer"):
                    continue
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, self.config)] = (f.read(), os.stat(path).st_mtime_ns)
        return files

    def env(self, desktop, **extra):
        return desktop.env(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime,
                           XDG_STATE_HOME=self.state, QT_QPA_PLATFORM="xcb", **extra)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Note:
    """One run of the notavo program, started from its folder."""

    def __init__(self, desktop, profile, args=(), program_dir=None, user=None, **extra_env):
        # program_dir: a copy of the program's folder to run from instead;
        # user: another user to run it as.
        self.desktop, self.profile = desktop, profile
        folder = program_dir or PROGRAM_DIR
        program = os.path.join(folder, "notavo")
        if not os.access(program, os.X_OK):
            raise unittest.SkipTest("no notavo program in %s: build the notavo target first" % folder)
        self.log = os.path.join(profile.root, "notavo-%d.log" % time.monotonic_ns())
        self.started = time.monotonic()
        self.proc = spawn([program] + list(args), env=profile.env(desktop, **extra_env), cwd=folder, log=self.log,
                          user=user)
        self._window = None

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def output(self):
        try:
            with open(self.log, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def windows(self):
        """This run's windows that are on screen."""
        return self.desktop.search("--all", "--onlyvisible", "--pid", str(self.pid), "--name", ".*")

    def window(self, timeout=15):
        """The note window ("Notavo", on screen), waiting for it to show."""
        if self._window is None:
            def found():
                if not self.running():
                    raise AssertionError("notavo ended (status %s) before its window showed:\n%s"
                                         % (self.proc.returncode, self.output()))
                ids = self.desktop.search("--all", "--onlyvisible", "--pid", str(self.pid), "--name", "^Notavo$")
                return ids[0] if ids else None
            self._window = poll(found, timeout, message="the note window of notavo")
        return self._window

    def geometry(self):
        window = self.window()
        try:
            return self.desktop.geometry(window)
        except RuntimeError:
            if not self.running():
                raise AssertionError("notavo ended (status %s) while its window was in use:\n%s"
                                     % (self.proc.returncode, self.output()))
            raise

    def wait_geometry(self, expected, timeout=3):
        """Waits until the window sits at expected (x, y) or Rect; returns the last place."""
        def check():
            check.last = self.geometry()
            return check.last[:len(expected)] == tuple(expected)
        check.last = None
        try:
            poll(check, timeout, interval=0.02)
        except Timeout:
            pass
        return check.last

    def settled_geometry(self, quiet=0.25, timeout=5):
        """The window's place once it has stopped moving for `quiet` seconds."""
        last, since = self.geometry(), time.monotonic()
        deadline = since + timeout
        while time.monotonic() < deadline:
            time.sleep(0.03)
            now = self.geometry()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
        return last

    def to_screen(self, x, y):
        """A client point of the note (a point of its picture) as a screen point."""
        return on_screen(self.geometry(), x, y)

    def shot(self):
        """A screenshot cut to the note window (rows off screen are absent)."""
        return self.desktop.screenshot(), self.geometry()

    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout("notavo (pid %d) still runs after %.0f s" % (self.pid, timeout))

    def stop(self):
        stop(self.proc)

    def window_titled(self, title, timeout=10, exclude=()):
        """A window of this run on screen whose title is exactly title (not one
        of exclude), waiting for it to show."""
        def found():
            if not self.running():
                raise AssertionError("notavo ended (status %s) before a window %r showed:\n%s"
                                     % (self.proc.returncode, title, self.output()))
            for window in self.desktop.search("--all", "--onlyvisible", "--pid", str(self.pid),
                                              "--name", "^%s$" % ere_escape(title)):
                # The search ignores case; the title must match exactly.
                if window not in exclude and self.desktop.window_name(window) == title:
                    return window
            return None
        return poll(found, timeout, message="a window titled %r of notavo" % title)

    def box_titled(self, title, timeout=10):
        """A window of this run titled title that is neither the note window
        nor the tray icon (which both carry the title "Notavo")."""
        own = {self.window()}
        if self.desktop.tray:
            own.add(self.tray_icon())
        return self.window_titled(title, timeout, exclude=tuple(own))

    def titles(self):
        """The titles of this run's windows on screen."""
        names = (self.desktop.window_name(w) for w in self.windows())
        return sorted(name for name in names if name is not None)

    def tray_icon(self, timeout=10):
        """This run's icon in trayer's panel, waiting for it to be embedded."""
        def found():
            if not self.running():
                raise AssertionError("notavo ended (status %s) before its tray icon showed:\n%s"
                                     % (self.proc.returncode, self.output()))
            panel = self.desktop.tray_panel()
            for window in self.desktop.search("--all", "--onlyvisible", "--pid", str(self.pid)):
                try:
                    g = self.desktop.geometry(window)
                except RuntimeError:
                    continue
                if (g.w > 0 and g.h > 0 and panel.x <= g.x and g.right <= panel.right and panel.y <= g.y
                        and g.bottom <= panel.bottom):
                    return window
            return None
        return poll(found, timeout, message="the tray icon of notavo in the panel")

    def click_tray_icon(self, button=1):
        """Clicks the middle of the tray icon with button."""
        g = self.desktop.geometry(self.tray_icon())
        self.desktop.click(g.x + g.w // 2, g.y + g.h // 2, button)


def window_pixel(shot, geometry, x, y):
    """The screen pixel at client point (x, y) of the note (a point of its
    picture), the window being at geometry; None if off screen."""
    sx, sy = on_screen(geometry, x, y)
    if 0 <= sx < shot.width and 0 <= sy < shot.height:
        return shot.pixel(sx, sy)
    return None


# --- a private session bus -------------------------------------------------

_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A session bus of the test's own (dbus-daemon) with no services to
    start: programs reach it through DBUS_SESSION_BUS_ADDRESS only."""

    def __init__(self, folder):
        self.socket = os.path.join(folder, "bus")
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(_BUS_CONFIG % self.socket)
        self.proc, self.address = start_session_bus(os.path.join(folder, "dbus-daemon.log"), config=config)

    def stop(self):
        stop(self.proc)


# --- test case base --------------------------------------------------------


class E2ETestCase(unittest.TestCase):
    """One desktop per test class; notes started with start_note() are
    stopped after each test, with a screenshot saved first if it failed."""

    desktop = None
    wm = True
    tray = True
    panel = None
    size = (SCREEN_W, SCREEN_H)

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(wm=cls.wm, tray=cls.tray, panel=cls.panel, size=cls.size)
        cls.desktop.__enter__()

    @classmethod
    def tearDownClass(cls):
        if cls.desktop:
            cls.desktop.stop()
            cls.desktop = None

    def setUp(self):
        self._notes, self._profiles, self._programs = [], [], []
        self._problems_before = self._problems()
        self.addCleanup(self._finish)
        # Keep the pointer away from the note, so no hot spot lights up.
        self.desktop.pointer_to(5, SCREEN_H // 2)

    def expect_hidden_then_restored_by_tray(self, note, window, profile, place):
        """After a hide: the note unmapped but running with "Window" 1 stored;
        a left click on the tray icon maps it at the same place with "Window" 0."""
        poll(lambda: not self.desktop.is_viewable(window), 5, message="the note hiding")
        self.assertTrue(note.running(), "the note ended instead of hiding")
        poll(lambda: profile.value("State", "Window") == "1", 5, message='"Window" 1 in the store')
        note.click_tray_icon(1)
        poll(lambda: self.desktop.is_viewable(window), 5, message="the note coming back")
        self.assertEqual(note.settled_geometry(), place, "the note came back at another place")
        poll(lambda: profile.value("State", "Window") == "0", 5, message='"Window" 0 in the store')

    def expect_second_copy_refused(self, second):
        """A second copy of the note (a Note) shows only its box ("Application
        is already running"); Return closes it and the copy ends with status 0."""
        def box():
            if not second.running():
                raise AssertionError("the second copy ended (status %s) without showing a box:\n%s"
                                     % (second.proc.returncode, second.output()))
            return second.windows()
        windows = poll(box, 15, message="a box of the second copy")
        # Give a note window, were one wrongly coming, the time to show too.
        time.sleep(0.3)
        windows = second.windows()
        self.assertEqual(len(windows), 1, "the second copy shows more than its box: %r" % windows)
        shown = self.desktop.geometry(windows[0])
        self.assertNotEqual((shown.w, shown.h), (WINDOW_W, WINDOW_H), "the second copy shows a note")

        # Answer the box as a user would: it has the focus, Return presses OK.
        self.desktop.xdotool("windowactivate", windows[0])
        poll(lambda: self.desktop.xdotool("getactivewindow", check=False).strip() == str(windows[0]), 5,
               message="the box taking the focus")
        self.desktop.key("Return")
        self.assertEqual(second.wait_exit(10), 0, "the second copy's exit status")

    def profile(self):
        p = Profile()
        self._profiles.append(p)
        return p

    def session_bus(self, profile):
        """A private session bus in the profile's folder, stopped after the test."""
        bus = SessionBus(profile.root)
        self._programs.append(bus.proc)
        bus.proc.log = os.path.join(profile.root, "dbus-daemon.log")
        return bus

    def command(self, profile, *args, bus=None, stdin=b"", timeout=20, wrapper=(), **extra_env):
        """Runs `notavo args` to its end in the profile (on the bus, if one is
        given; with extra_env added to its environment) and returns the
        finished process: returncode, stdout and stderr as text. wrapper: a
        command line that runs it (setpriv, say)."""
        program = os.path.join(PROGRAM_DIR, "notavo")
        if not os.access(program, os.X_OK):
            raise unittest.SkipTest("no notavo program in %s: build the notavo target first" % PROGRAM_DIR)
        env = profile.env(self.desktop, DBUS_SESSION_BUS_ADDRESS=bus.address if bus else None, **extra_env)
        done = subprocess.run(list(wrapper) + [program] + list(args), env=env, cwd=PROGRAM_DIR, input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        done.stdout, done.stderr = done.stdout.decode("utf-8"), done.stderr.decode("utf-8")
        return done

    def start_note(self, profile=None, args=(), **extra_env):
        note = Note(self.desktop, profile or self.profile(), args, **extra_env)
        self._notes.append(note)
        return note

    def start_program(self, name, args=(), profile=None):
        """Starts another program of the program's folder (the shape editor)
        in a fresh profile; it is stopped after the test. Returns its process."""
        program = os.path.join(PROGRAM_DIR, name)
        if not os.access(program, os.X_OK):
            raise unittest.SkipTest("no %s program in %s: build it first" % (name, PROGRAM_DIR))
        profile = profile or self.profile()
        log = os.path.join(profile.root, "%s-%d.log" % (name, time.monotonic_ns()))
        proc = spawn([program] + list(args), env=profile.env(self.desktop), cwd=PROGRAM_DIR, log=log)
        proc.log = log
        self._programs.append(proc)
        return proc

    def program_window(self, proc, title, timeout=15):
        """The window of a program started with start_program that is on
        screen with exactly this title, waiting for it to show."""
        def found():
            if proc.poll() is not None:
                raise AssertionError("%s ended (status %s) before its window %r showed"
                                     % (proc.args[0], proc.returncode, title))
            ids = self.desktop.search("--all", "--onlyvisible", "--pid", str(proc.pid),
                                      "--name", "^%s$" % ere_escape(title))
            return ids[0] if ids else None
        return poll(found, timeout, message="the window %r" % title)

    def _problems(self):
        # The result object of the running test; the outcome's own flag is
        # reset for each part of a test, cleanups included.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        return len(result.failures) + len(result.errors) if result is not None else 0

    def _failed(self):
        return self._problems() > self._problems_before

    def _finish(self):
        try:
            if self._failed():
                name = self.id().split(".", 1)[-1]
                try:
                    path = self.desktop.save_screenshot(name)
                    sys.stderr.write("\nscreenshot of the failure: %s\n" % path)
                except Exception as e:  # the screenshot is only a help
                    sys.stderr.write("\nno screenshot of the failure: %s\n" % e)
                for note in self._notes:
                    sys.stderr.write("notavo (pid %d) said:\n%s\n" % (note.pid, note.output() or "(nothing)"))
                for proc in self._programs:
                    try:
                        with open(proc.log, "rb") as f:
                            said = f.read().decode(errors="replace")
                    except OSError:
                        said = ""
                    sys.stderr.write("%s (pid %d) said:\n%s\n" % (proc.args[0], proc.pid, said or "(nothing)"))
        finally:
            try:
                self.desktop.release_all()
            except Exception:
                pass
            for note in self._notes:
                note.stop()
            for proc in self._programs:
                stop(proc)
            for p in self._profiles:
                p.remove()


def main():
    unittest.main(verbosity=2)
