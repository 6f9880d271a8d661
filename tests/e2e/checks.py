"""Pixel checks of the note shared by the end-to-end tests."""

import os

import harness as h


def _on_screen_points(geometry, step):
    """Client points of the note on a grid of step pixels that lie in its
    window (the picture from row PICTURE_TOP on) and on screen."""
    for y in range(step // 2, h.NOTE_H, step):
        if y < h.PICTURE_TOP:
            continue
        for x in range(step // 2, h.NOTE_W, step):
            sx, sy = h.on_screen(geometry, x, y)
            if 0 <= sx < h.SCREEN_W and 0 <= sy < h.SCREEN_H:
                yield x, y


def sheet_points(geometry, corners, step=6, margin=3):
    """Client points of the note that show the bare note picture: on screen,
    clear of every control, and (with an outline) well inside it."""
    points = []
    for x, y in _on_screen_points(geometry, step):
        if any(h.in_rect(x, y, r, margin=2) for r in h.CONTROLS.values()):
            continue
        if corners and (not h.inside(corners, x, y) or h.edge_distance(corners, x, y) < margin):
            continue
        points.append((x, y))
    return points


def hole_points(geometry, corners, step=6, margin=3):
    """Client points of the note well outside its outline, on screen."""
    return [(x, y) for x, y in _on_screen_points(geometry, step)
            if not h.inside(corners, x, y) and h.edge_distance(corners, x, y) >= margin]


def mismatches(shot, geometry, points, expected, tolerance=8):
    """The points whose screen pixel differs from expected(x, y):
    a list of (x, y, seen, wanted)."""
    wrong = []
    for x, y in points:
        seen = h.window_pixel(shot, geometry, x, y)
        wanted = expected(x, y)
        if seen is None or not h.close(seen, wanted, tolerance):
            wrong.append((x, y, seen, wanted))
    return wrong


def ink_box(shot, geometry, rect, picture, threshold=80):
    """The bounding box (x0, y0, x1, y1, count) in client pixels of what is
    drawn over the note picture inside rect: text, for a label. None if nothing."""
    rx, ry, rw, rh = rect
    xs, ys = [], []
    for y in range(ry, ry + rh):
        for x in range(rx, rx + rw):
            seen = h.window_pixel(shot, geometry, x, y)
            if seen is not None and h.difference(seen, picture.pixel(x, y)) > threshold:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys), len(xs)


def region_change(before, after, threshold=40):
    """The share of pixels that differ clearly between two equal-sized pictures."""
    changed = 0
    total = before.width * before.height
    a, b = before.data, after.data
    for i in range(0, total * 3, 3):
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > threshold:
            changed += 1
    return changed / total


def screen_rect(geometry, rect):
    """A client rectangle of the note as screen coordinates (x, y, w, h)."""
    return h.on_screen(geometry, rect[0], rect[1]) + (rect[2], rect[3])


def describe(wrong, limit=8):
    return ", ".join("(%d,%d) saw %s want %s" % w for w in wrong[:limit]) + (" ..." if len(wrong) > limit else "")


SPLASH_PICTURE = os.path.join(h.SOURCE_DIR, "assets", "splash.png")


def wait_credit_gone(test, note, timeout=8):
    """Waits until the credit picture no longer covers the message area, so
    the area shows what the note holds. Returns the note picture."""
    picture = h.note_picture(test)
    if not os.path.exists(SPLASH_PICTURE):
        test.skipTest("assets/splash.png is not in the source tree yet")
    splash = h.Image.load(SPLASH_PICTURE)
    x, y, w, hgt = h.MESSAGE_AREA
    # The credit picture's own drawing: where it differs clearly from the sheet.
    marks = [(px, py) for py in range(0, min(hgt, splash.height), 2) for px in range(0, min(w, splash.width), 2)
             if h.difference(splash.pixel(px, py), picture.pixel(x + px, y + py)) > 60]
    if len(marks) < 20:
        test.fail("assets/splash.png hardly differs from the note picture")

    def gone():
        shot, geometry = note.shot()
        seen = sum(1 for px, py in marks
                   if h.close(h.window_pixel(shot, geometry, x + px, y + py) or (0, 0, 0), splash.pixel(px, py), 24))
        gone.last = "%d of %d marks of the credit picture" % (seen, len(marks))
        return seen < len(marks) // 3
    gone.last = None
    h.poll(gone, timeout, interval=0.1, message="the credit picture going")
    return picture
