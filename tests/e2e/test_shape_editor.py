"""The shape editor opened on the note's outline file draws that outline in
black over the note picture, and its last line follows the pointer."""

import os

import harness as h

SHAPE = "menuskin.dat"
# Where the pointer goes in the drawing: the middle of the sheet.
POINTER = (160, 100)
DARK = 80  # the brightest channel of a pixel of a black line


def dark(colour):
    return max(colour) < DARK


def edge_samples(a, b, spacing=5):
    """Points along the segment a-b, clear of its ends (where lines meet)."""
    (ax, ay), (bx, by) = a, b
    length = max(abs(bx - ax), abs(by - ay))
    if length < 8:
        return []
    count = max(1, length // spacing)
    points = []
    for i in range(1, count):
        t = i / count
        if 3 <= t * length <= length - 3:
            points.append((round(ax + (bx - ax) * t), round(ay + (by - ay) * t)))
    return points


class ShapeEditorTest(h.E2ETestCase):

    def setUp(self):
        super().setUp()
        self.sheet = h.note_picture(self)
        self.corners = h.read_shape(os.path.join(h.PROGRAM_DIR, SHAPE))
        if not self.corners or len(self.corners) < 3:
            self.skipTest("no outline %s in the program's folder" % SHAPE)
        # Away from the editor, whose place the window manager chooses.
        self.desktop.pointer_to(h.SCREEN_W - 5, h.SCREEN_H // 2)

    def find_drawing(self, shot, window):
        """The screen point where the editor's drawing starts: the window's
        client area, below the menu bar, where the note picture lies."""
        g = self.desktop.geometry(window)
        samples = [(x, y) for y in range(3, h.NOTE_H, 7) for x in range(3, h.NOTE_W, 7)
                   if h.edge_distance(self.corners, x, y) > 4]
        best = (0, None)
        for dy in range(0, 80):
            ox, oy = g.x, g.y + dy
            if oy + h.NOTE_H > shot.height or ox + h.NOTE_W > shot.width:
                break
            hits = sum(1 for x, y in samples if h.close(shot.pixel(ox + x, oy + y), self.sheet.pixel(x, y)))
            if hits > best[0]:
                best = (hits, (ox, oy))
        self.assertGreater(best[0], len(samples) * 0.95,
                           "the note picture is not in the editor's window %r" % (g,))
        return best[1]

    def undrawn(self, shot, origin, corners):
        """The sample points of the closed polygon through corners that have no
        black pixel of the editor's within 2 pixels."""
        ox, oy = origin
        missing = []
        for i, a in enumerate(corners):
            b = corners[(i + 1) % len(corners)]
            for x, y in edge_samples(a, b):
                if not any(dark(shot.pixel(ox + x + dx, oy + y + dy)) and not dark(self.sheet.pixel(x + dx, y + dy))
                           for dy in range(-2, 3) for dx in range(-2, 3)
                           if 0 <= x + dx < h.NOTE_W and 0 <= y + dy < h.NOTE_H):
                    missing.append((x, y))
        return missing

    def line_near(self, shot, origin, a, b):
        ox, oy = origin
        return [(x, y) for x, y in edge_samples(a, b) if any(
            dark(shot.pixel(ox + x + dx, oy + y + dy)) for dy in range(-2, 3) for dx in range(-2, 3))]

    def test_outline_is_drawn_and_follows_the_pointer(self):
        editor = self.start_program("notavo-shape-editor", [os.path.join(h.PROGRAM_DIR, SHAPE)])
        window = self.program_window(editor, "Form2")
        self.desktop.activate(window)

        # At start: the closed outline, from the last corner back to the first.
        state = {}

        def drawn():
            shot = self.desktop.screenshot()
            state["origin"] = origin = self.find_drawing(shot, window)
            state["missing"] = self.undrawn(shot, origin, self.corners)
            return not state["missing"]
        try:
            h.poll(drawn, 5, interval=0.1)
        except h.Timeout:
            self.fail("the outline of %s is not drawn; no black line near %s" % (SHAPE, state["missing"][:10]))
        origin = state["origin"]

        # The pointer over the drawing becomes the polygon's last corner: the
        # line from the last corner to the first now runs through it.
        x, y = origin[0] + POINTER[0], origin[1] + POINTER[1]
        self.desktop.glide(x - self.desktop.pointer()[0], y - self.desktop.pointer()[1], steps=10)
        closing = (self.corners[-1], self.corners[0])

        def followed():
            shot = self.desktop.screenshot()
            state["missing"] = self.undrawn(shot, origin, self.corners + [POINTER])
            state["closing"] = self.line_near(shot, origin, *closing)
            return not state["missing"] and not state["closing"]
        try:
            h.poll(followed, 5, interval=0.1)
        except h.Timeout:
            self.fail("after a move to %s: no black line near %s; the old closing line still at %s"
                      % (POINTER, state["missing"][:10], state["closing"][:10]))
        self.assertIsNone(editor.poll(), "the shape editor ended")


if __name__ == "__main__":
    h.main()
