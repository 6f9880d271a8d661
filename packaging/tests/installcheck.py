"""Shared helpers for the checks of an installed Notavo."""
import contextlib
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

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


@contextlib.contextmanager
def kept_manifest():
    """Installing (and cpack) rewrite build/install_manifest.txt; a user's own
    manifest, which uninstalling from source relies on, is put back after."""
    manifest = BUILD / "install_manifest.txt"
    saved = manifest.read_bytes() if manifest.exists() else None
    try:
        yield manifest
    finally:
        if saved is None:
            manifest.unlink(missing_ok=True)
        else:
            manifest.write_bytes(saved)


def data_files():
    """The loose files of the program's folder, relative to data/."""
    files = []
    for pattern in ("*.dat", "*.wav", "help/**/*"):
        files += [p.relative_to(DATA) for p in DATA.glob(pattern) if p.is_file()]
    return sorted(files)


def sound_files():
    return sorted(p.name for p in DATA.glob("*.wav"))


def unescape_string(value):
    """The string escapes of a desktop entry value: \\s \\n \\t \\r \\\\."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(0)), value)


def exec_arguments(value):
    """Splits an Exec value into its arguments as a launcher does: string
    escapes first, then double quotes with \\" \\` \\$ \\\\ inside them."""
    text = unescape_string(value)
    args, current, quoted, started, i = [], "", False, False, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
                current += text[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                current += c
        elif c == '"':
            quoted, started = True, True
        elif c == " ":
            if started:
                args.append(current)
            current, started = "", False
        else:
            current += c
            started = True
        i += 1
    if started:
        args.append(current)
    return [a.replace("%%", "%") for a in args]


def desktop_entry(path):
    """The keys of the [Desktop Entry] group, values still escaped."""
    keys, in_group = {}, False
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            in_group = line == "[Desktop Entry]"
        elif in_group and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            keys[key.strip()] = value.lstrip(" \t")
    return keys


def png_size(path):
    """Width and height from a PNG's header, or None for anything else."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def read_shape(path):
    """The corners of a "2DPOLY" shape file."""
    lines = [line.strip() for line in Path(path).read_text(encoding="latin-1").splitlines()]
    if not lines or lines[0] != "2DPOLY":
        raise ValueError(f"{path} is no shape file")
    count = int(lines[1])
    numbers = [int(v) for v in lines[2 : 2 + 2 * count]]
    return list(zip(numbers[0::2], numbers[1::2]))
