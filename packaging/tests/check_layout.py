#!/usr/bin/env python3
"""Installs Notavo into a temporary prefix (with a space in its name, so the
launchers must quote) and checks what a desktop sees there: the program's
folder, the bin/ links, the launchers, icons and AppStream description, and a
manifest that lists everything installed."""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

from installtools import desktop_entry, exec_arguments, kept_manifest, png_size, unescape_string

BUILD = Path(os.environ["NOTAVO_BUILD_DIR"])
SOURCE = Path(os.environ["NOTAVO_SOURCE_DIR"])
VERSION = os.environ["NOTAVO_VERSION"]
PROGRAM_DIR = os.environ.get("NOTAVO_INSTALL_PROGRAM_DIR", "lib/notavo")
DATA = SOURCE / "data"


def scratch(name):
    """A fresh folder under the test's private root."""
    base = Path(os.environ.get("NOTAVO_TEST_ROOT") or "/tmp")
    folder = base / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def data_files():
    """The loose files of the program's folder, relative to data/."""
    files = []
    for pattern in ("*.dat", "*.wav", "help/**/*"):
        files += [p.relative_to(DATA) for p in DATA.glob(pattern) if p.is_file()]
    return sorted(files)


def sound_files():
    return sorted(p.name for p in DATA.glob("*.wav"))


class Checks:
    """Collects failed checks so one run reports all of them."""

    def __init__(self):
        self.failures = []

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAIL:", message, flush=True)
        return condition

    def finish(self):
        if self.failures:
            print(f"{len(self.failures)} check(s) failed", flush=True)
            sys.exit(1)
        print("all checks passed", flush=True)


def run(args, **kwargs):
    print("+", " ".join(str(a) for a in args), flush=True)
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)


ICON_SIZES = {"notavo": (16, 32, 48, 256), "notavo-shape-editor": (16, 32)}

checks = Checks()
check = checks.check
prefix = scratch("layout") / "install root"

with kept_manifest(BUILD) as manifest:
    result = run(["cmake", "--install", BUILD, "--prefix", prefix])
    print(result.stdout, result.stderr)
    if not check(result.returncode == 0, "cmake --install failed"):
        checks.finish()
    manifest_lines = manifest.read_text().splitlines()

program_dir = prefix / PROGRAM_DIR
programs = ["notavo", "notavo-shape-editor"]

# The program's folder: executables beside every loose file of data/, unchanged.
for program in programs:
    path = program_dir / program
    check(path.is_file() and os.access(path, os.X_OK), f"{path} is no executable")
for relative in data_files():
    installed = program_dir / relative
    check(installed.is_file() and installed.read_bytes() == (DATA / relative).read_bytes(),
          f"{relative} is missing from the program's folder or differs")

# Launchers in bin/ are links into the program's folder, which the program
# takes for its own folder.
for program in programs:
    link = prefix / "bin" / program
    check(link.is_symlink() and link.resolve() == (program_dir / program).resolve(),
          f"{link} does not lead to {program_dir / program}")
no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
result = run([prefix / "bin" / "notavo", "--version"], env=no_display, timeout=30)
check(result.returncode == 0 and result.stdout == f"notavo {VERSION}\n",
      f"bin/notavo --version printed {result.stdout!r} {result.stderr!r}")

# Icons: the theme's size folders hold pictures of that size.
icons = prefix / "share" / "icons" / "hicolor"
for name, sizes in ICON_SIZES.items():
    for size in sizes:
        icon = icons / f"{size}x{size}" / "apps" / f"{name}.png"
        check(icon.is_file() and png_size(icon) == (size, size), f"{icon} is no {size}x{size} PNG")

# Desktop launchers: valid, starting the installed program in its folder.
applications = prefix / "share" / "applications"
for program in programs:
    entry_file = applications / f"{program}.desktop"
    if not check(entry_file.is_file(), f"{entry_file} is missing"):
        continue
    result = run(["desktop-file-validate", entry_file])
    check(result.returncode == 0 and not (result.stdout + result.stderr).strip(),
          f"desktop-file-validate {entry_file.name}: {result.stdout}{result.stderr}")
    entry = desktop_entry(entry_file)
    args = exec_arguments(entry.get("Exec", ""))
    check(args[:1] == [str(prefix / "bin" / program)], f"{entry_file.name}: Exec gives {args}")
    path = Path(unescape_string(entry.get("Path", "")))
    check(path == program_dir, f"{entry_file.name}: Path is {path}, not the program's folder")
    missing = [s for s in sound_files() if not (path / s).is_file()]
    check(not missing, f"{entry_file.name}: the sounds {missing} are not in its Path {path}")
    icon = entry.get("Icon", "")
    check(any((icons / f"{s}x{s}" / "apps" / f"{icon}.png").is_file() for s in (16, 32, 48, 256)),
          f"{entry_file.name}: its icon {icon!r} is not installed")
    check(entry.get("NoDisplay") == "true" or "Graphics" in entry.get("Categories", "").split(";")
          or program == "notavo", f"{entry_file.name}: the shape editor shows among the main programs")

# The AppStream description: valid offline, naming what is installed.
metainfo_files = sorted((prefix / "share" / "metainfo").glob("*.metainfo.xml"))
if check(len(metainfo_files) == 1, f"expected one metainfo file, found {metainfo_files}"):
    metainfo = metainfo_files[0]
    result = run(["appstreamcli", "validate", "--no-net", metainfo])
    check(result.returncode == 0, f"appstreamcli validate: {result.stdout}{result.stderr}")
    root = ET.parse(metainfo).getroot()
    check(metainfo.name == root.findtext("id") + ".metainfo.xml", f"{metainfo.name} is not named after its id")
    launchable = root.findtext("launchable[@type='desktop-id']")
    check(launchable and (applications / launchable).is_file(), f"the launchable {launchable} is not installed")
    releases = [r.get("version") for r in root.iter("release")]
    check(releases[:1] == [VERSION], f"the newest release is {releases[:1]}, the program's version {VERSION}")
    check(root.findtext("project_license") == "GPL-3.0-or-later",
          f"the project licence is {root.findtext('project_license')!r}")
    for binary in root.iter("binary"):
        check((prefix / "bin" / binary.text).exists(), f"the binary {binary.text} it provides is not in bin/")

# The licence where Debian looks for it, the full text beside the sources.
copyright_file = prefix / "share" / "doc" / "notavo" / "copyright"
check(copyright_file.is_file() and "GPL-3.0-or-later" in copyright_file.read_text()
      and "version 3 of the License, or (at your option) any later" in copyright_file.read_text(),
      f"{copyright_file} is missing or names no GPL-3.0-or-later")
check("GNU GENERAL PUBLIC LICENSE" in (SOURCE / "LICENSE").read_text() and
      "Version 3, 29 June 2007" in (SOURCE / "LICENSE").read_text(), "LICENSE holds no GPL version 3 text")

# Uninstalling from source removes what the manifest lists: it must list everything.
installed = {str(p) for p in prefix.rglob("*") if p.is_file() or p.is_symlink()}
listed = set(manifest_lines)
check(installed == listed, f"manifest differs: unlisted {sorted(installed - listed)}, "
      f"not installed {sorted(listed - installed)}")

checks.finish()
