"""Helpers for the checks of an installed Notavo: desktop entries, the
install manifest and icon pictures. Used by the layout check here and
by the end-to-end check of the Debian package (tests/e2e/test_installed.py)."""
import contextlib
import re
from pathlib import Path


@contextlib.contextmanager
def kept_manifest(build_dir):
    """Installing (and cpack) rewrite build/install_manifest.txt; a user's own
    manifest, which uninstalling from source relies on, is put back after."""
    manifest = Path(build_dir) / "install_manifest.txt"
    saved = manifest.read_bytes() if manifest.exists() else None
    try:
        yield manifest
    finally:
        if saved is None:
            manifest.unlink(missing_ok=True)
        else:
            manifest.write_bytes(saved)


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
