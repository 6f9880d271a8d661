"""Writes a Windows icon file (.ico) that holds PNG pictures as they are, one
entry per size (Windows Vista and later read PNG entries).

make_icon.py <output.ico> <picture.png>...
"""

import struct
import sys


def main(output, pictures):
    images = []
    for path in pictures:
        with open(path, "rb") as f:
            png = f.read()
        if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
            sys.exit("%s is not a PNG picture" % path)
        width, height = struct.unpack(">II", png[16:24])
        images.append((width, height, png))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for width, height, png in images:
        # 0 stands for 256 pixels; 32 bits per pixel.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
        data += png
        offset += len(png)
    with open(output, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
