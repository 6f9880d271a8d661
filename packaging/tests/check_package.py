#!/usr/bin/env python3
"""Builds the Debian package, unpacks it into a temporary root, starts the
unpacked note the way its launcher does (in the folder its Path= names) under
a private X server with openbox, and checks what a user would see: the note
cut to its outline over the desktop, and its sounds at hand."""
import os
import signal
import subprocess
import time
from pathlib import Path

from installcheck import (BUILD, DATA, PROGRAM_DIR, VERSION, Checks, desktop_entry, exec_arguments, kept_manifest,
                          read_shape, run, scratch, sound_files, unescape_string)

RUNTIME_PACKAGES = ["libqt6widgets6", "libqt6gui6", "libqt6core6", "qt6-qpa-plugins", "libsndfile1", "libpulse0",
                    "fonts-liberation2"]
ROOT_COLOUR = (0x20, 0x60, 0xA0)
SCREEN = (1024, 768)

checks = Checks()
check = checks.check
work = scratch("package")


def package_names(depends):
    names = set()
    for clause in depends.split(","):
        for alternative in clause.split("|"):
            if alternative.strip():
                names.add(alternative.split()[0].split(":")[0])
    return names


# The package, and what it asks of the system.
with kept_manifest():
    result = run(["cpack", "-G", "DEB", "--config", BUILD / "CPackConfig.cmake", "-B", work / "out"], cwd=BUILD)
print(result.stdout[-2000:], result.stderr[-2000:])
debs = sorted((work / "out").glob("*.deb"))
if not check(result.returncode == 0 and len(debs) == 1, f"cpack made {debs}"):
    checks.finish()
deb = debs[0]
fields = {f: run(["dpkg-deb", "-f", deb, f]).stdout.strip() for f in ("Package", "Version", "Depends")}
print(fields)
check(fields["Package"] == "notavo" and fields["Version"] == VERSION, f"package {fields}")
missing = [p for p in RUNTIME_PACKAGES if p not in package_names(fields["Depends"])]
check(not missing, f"Depends lacks {missing}: {fields['Depends']}")

root = work / "root"
check(run(["dpkg", "-x", deb, root]).returncode == 0, "dpkg -x failed")

# The launcher names the installed folder; the unpacked tree stands in for /.
entry = desktop_entry(root / "usr/share/applications/notavo.desktop")
exec_args = exec_arguments(entry.get("Exec", ""))
path = unescape_string(entry.get("Path", ""))
check(path == f"/usr/{PROGRAM_DIR}", f"the launcher's Path is {path!r}")
check(exec_args == ["/usr/bin/notavo"], f"the launcher's Exec is {exec_args}")
folder = root / path.lstrip("/")
launcher = root / exec_args[0].lstrip("/")
sounds = sound_files()
check(sounds and all((folder / s).is_file() for s in sounds), f"sounds missing from {folder}")
if checks.failures:
    checks.finish()

processes = []


def start(args, **kwargs):
    process = subprocess.Popen([str(a) for a in args], **kwargs)
    processes.append(process)
    return process


def wait_for(what, probe, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    check(False, f"timed out waiting for {what}")
    return None


def screenshot(display):
    """The root window as rows of RGB bytes; import sees the shaped windows right."""
    shot = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"],
                          capture_output=True, timeout=30)
    return shot.stdout if len(shot.stdout) == SCREEN[0] * SCREEN[1] * 3 else None


def pixel(shot, x, y):
    i = (y * SCREEN[0] + x) * 3
    return tuple(shot[i : i + 3])


def distance_to_segment(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return ((ax + t * dx - px) ** 2 + (ay + t * dy - py) ** 2) ** 0.5


def inside(px, py, corners):
    crossings = 0
    for (xi, yi), (xj, yj) in zip(corners, corners[1:] + corners[:1]):
        if (py < yi) != (py < yj) and px < xi + (xj - xi) * (py - yi) / (yj - yi):
            crossings += 1
    return crossings % 2 == 1


try:
    read_end, write_end = os.pipe()
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
          pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = ":" + pipe.readline().strip()
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    env["DISPLAY"] = display
    start(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("openbox", lambda: "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env).stdout)
    # openbox paints the root black; a colour of our own tells the desktop from the note.
    run(["xsetroot", "-solid", "#%02x%02x%02x" % ROOT_COLOUR], env=env)

    log = open(work / "notavo.log", "w")
    note = start([launcher], cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT)

    window = wait_for("the note's window", lambda: run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Notavo$"], env=env).stdout.split())
    if window:
        info = run(["xwininfo", "-id", window[0]], env=env).stdout
        geometry = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            geometry[key] = value.strip()
        left, top = int(geometry["Absolute upper-left X"]), int(geometry["Absolute upper-left Y"])
        width, height = int(geometry["Width"]), int(geometry["Height"])
        print(f"note at {left},{top} size {width}x{height}", flush=True)

        # Points of the note picture well inside and well outside its outline, on the screen.
        corners = read_shape(DATA / "menuskin.dat")  # the outline the note must have
        edges = list(zip(corners, corners[1:] + corners[:1]))
        samples = {True: [], False: []}
        for y in range(0, height, 3):
            for x in range(0, width, 3):
                if not (0 <= left + x < SCREEN[0] and 0 <= top + y < SCREEN[1]):
                    continue
                if min(distance_to_segment(x, y, a, b) for a, b in edges) < 3:
                    continue
                samples[inside(x, y, corners)].append((left + x, top + y))
        check(len(samples[False]) > 50 and len(samples[True]) > 500, f"too few sample points {len(samples[False])}")

        def shaped():
            shot = screenshot(display)
            if not shot:
                return None
            wrong_outside = [p for p in samples[False] if pixel(shot, *p) != ROOT_COLOUR]
            wrong_inside = [p for p in samples[True] if pixel(shot, *p) == ROOT_COLOUR]
            shaped.last = (len(wrong_outside), len(wrong_inside), wrong_outside[:3], wrong_inside[:3])
            return not wrong_outside and not wrong_inside

        shaped.last = None
        if not wait_for("the note cut to its outline", shaped, seconds=15):
            print("outside points not showing the desktop, inside points showing it:", shaped.last)
        # What the check saw, kept beside ctest's logs.
        kept = BUILD / "Testing" / "Temporary" / "installed_package.png"
        kept.parent.mkdir(parents=True, exist_ok=True)
        run(["import", "-display", display, "-window", "root", kept])

    # The sounds are found through the current folder, which the launcher set.
    check(note.poll() is None, "the note ended")
    proc = Path(f"/proc/{note.pid}")
    check(proc.joinpath("exe").resolve() == (folder / "notavo").resolve(), "another program runs")
    cwd = proc.joinpath("cwd").resolve()
    check(cwd == folder.resolve(), f"the note runs in {cwd}")
    check(all((cwd / s).is_file() for s in sounds), f"sounds missing from the note's current folder {cwd}")

    # The autostart entry it registers starts it the same way at the next logon.
    autostart = Path(os.environ["XDG_CONFIG_HOME"]) / "autostart" / "Notavo.desktop"
    if wait_for("the autostart entry", autostart.is_file):
        registered = desktop_entry(autostart)
        check(Path(unescape_string(registered.get("Path", ""))) == folder.resolve(),
              f"the autostart entry's Path is {registered.get('Path')}")
        check(exec_arguments(registered.get("Exec", ""))[:1] == [str((folder / "notavo").resolve())],
              f"the autostart entry's Exec is {registered.get('Exec')}")
finally:
    for process in reversed(processes):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    if (work / "notavo.log").exists():
        print("note's output:", (work / "notavo.log").read_text()[-2000:])

checks.finish()
