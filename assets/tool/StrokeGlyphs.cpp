/*
 * Builds open centre-line paths for the note's symbols and for a small alphabet, which the caller
 * strokes with a round pen. The triangles from moveHeads are the only closed shapes meant to be
 * filled. text lays out letters drawn one at a time at the origin, shifting each one by the
 * advances of those before it.
 */
#include "StrokeGlyphs.h"

#include <QTransform>

namespace StrokeGlyphs {

QPainterPath minus(const QPointF &c, qreal halfWidth)
{
    QPainterPath p(c - QPointF(halfWidth, 0));
    p.lineTo(c + QPointF(halfWidth, 0));
    return p;
}

QPainterPath cross(const QPointF &c, qreal h)
{
    // The two diagonals are separate subpaths, so the stroke leaves no join at the meeting point.
    // A half-size of 3.4 spans a square 6.8 wide.
    QPainterPath p(c + QPointF(-h, -h));
    p.lineTo(c + QPointF(h, h));
    p.moveTo(c + QPointF(h, -h));
    p.lineTo(c + QPointF(-h, h));
    return p;
}

QPainterPath questionHook(const QPointF &c, qreal height)
{
    // The hook is a round bowl over a short stem, drawn in a box of the given
    // height centred on c; the dot sits at its foot.
    const qreal r = height * 0.26;
    // The bowl's top touches the top of the box. At a height of 12.5, r is 3.25 and the bowl
    // centre lies 3 above c.
    const QPointF bowl = c + QPointF(0, -height * 0.5 + r);
    QPainterPath p;
    // Qt counts angles anticlockwise from three o'clock. The arc starts at 165°, on the left, and
    // sweeps 225° clockwise over the top, ending at -60° on the lower right of the bowl.
    p.arcMoveTo(QRectF(bowl.x() - r, bowl.y() - r, 2 * r, 2 * r), 165);
    p.arcTo(QRectF(bowl.x() - r, bowl.y() - r, 2 * r, 2 * r), 165, -225);
    const QPointF stemTop = c + QPointF(0, height * 0.08);
    // The curve swings in from the arc's end toward the centre line and reaches the stem, which
    // starts 0.08 of the height below c.
    p.quadTo(QPointF(c.x(), bowl.y() + r * 1.1), stemTop);
    p.lineTo(c + QPointF(0, height * 0.16));
    return p;
}

QPointF questionDot(const QPointF &c, qreal height)
{
    // Below the stem's end, at 0.16 of the height, with a gap. At a height of 12.5 the stem ends 2
    // below c and the dot sits 5.5 below.
    return c + QPointF(0, height * 0.44);
}

QPainterPath moveShafts(const QPointF &c, qreal reach)
{
    QPainterPath p;
    p.moveTo(c + QPointF(0, -reach));
    p.lineTo(c + QPointF(0, reach));
    p.moveTo(c + QPointF(-reach, 0));
    p.lineTo(c + QPointF(reach, 0));
    return p;
}

QPainterPath moveHeads(const QPointF &c, qreal reach, qreal s)
{
    QPainterPath p;
    // Each pass rotates one upward triangle by another quarter turn about the centre. With reach
    // 9.5 and size 3.6, the tip is 10.76 from the centre and the base 6.8, so shafts of reach 7.5
    // end inside the heads.
    for (int quarter = 0; quarter < 4; ++quarter) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(90.0 * quarter);
        QPolygonF head;
        head << QPointF(0, -reach - s * 0.35) << QPointF(s * 0.85, -reach + s * 0.75)
             << QPointF(-s * 0.85, -reach + s * 0.75);
        p.addPolygon(t.map(head));
        p.closeSubpath();
    }
    return p;
}

namespace {

// One letter at the origin; returns its advance.
qreal letter(QChar ch, QPainterPath &p)
{
    const auto bowl = [&p](qreal cx, qreal cy, qreal rx, qreal ry) { p.addEllipse(QPointF(cx, cy), rx, ry); };
    const auto line = [&p](qreal x1, qreal y1, qreal x2, qreal y2) {
        p.moveTo(x1, y1);
        p.lineTo(x2, y2);
    };
    // Units are x-heights, the baseline is y = 0, and up is negative. The returned advance is the
    // letter's own width, without tracking.
    switch (ch.unicode()) {
    case 'N':
        p.moveTo(0, 0);
        p.lineTo(0, -1.4);
        p.lineTo(1.05, 0);
        p.lineTo(1.05, -1.4);
        return 1.05;
    case 'o':
        bowl(0.52, -0.5, 0.52, 0.5);
        return 1.04;
    case 'a':
        bowl(0.5, -0.5, 0.5, 0.5);
        line(1.0, -1.0, 1.0, 0);
        return 1.0;
    case 'p':
        bowl(0.5, -0.5, 0.5, 0.5);
        line(0, -1.0, 0, 0.45);
        return 1.0;
    case 'n':
        p.moveTo(0, 0);
        p.lineTo(0, -1.0);
        p.moveTo(0, -0.5);
        p.cubicTo(0, -0.82, 0.22, -1.0, 0.5, -1.0);
        p.cubicTo(0.78, -1.0, 0.95, -0.82, 0.95, -0.5);
        p.lineTo(0.95, 0);
        return 0.95;
    case 't':
        p.moveTo(0.25, -1.35);
        p.lineTo(0.25, -0.25);
        p.cubicTo(0.25, -0.06, 0.38, 0, 0.6, 0);
        line(0, -1.0, 0.6, -1.0);
        return 0.6;
    case 'v':
        p.moveTo(0, -1.0);
        p.lineTo(0.5, 0);
        p.lineTo(1.0, -1.0);
        return 1.0;
    case 'y':
        line(0, -1.0, 0.5, 0);
        line(1.0, -1.0, 0.28, 0.45);
        return 1.0;
    case 's':
        p.moveTo(0.7, -0.86);
        p.cubicTo(0.58, -1.02, 0.06, -1.06, 0.06, -0.74);
        p.cubicTo(0.06, -0.44, 0.7, -0.56, 0.7, -0.25);
        p.cubicTo(0.7, 0.06, 0.1, 0.04, 0.0, -0.15);
        return 0.72;
    case 'e':
        p.moveTo(0.02, -0.5);
        p.lineTo(1.0, -0.5);
        p.cubicTo(1.0, -0.8, 0.78, -1.0, 0.51, -1.0);
        p.cubicTo(0.22, -1.0, 0.02, -0.78, 0.02, -0.5);
        p.cubicTo(0.02, -0.2, 0.24, 0, 0.52, 0);
        p.cubicTo(0.72, 0, 0.86, -0.08, 0.95, -0.2);
        return 1.0;
    case ' ':
        return 0.55;
    // Letters not drawn here add no ink but still take 0.8.
    default:
        return 0.8;
    }
}

} // namespace

QPainterPath text(const QString &line, qreal tracking, qreal *advance)
{
    QPainterPath all;
    qreal x = 0;
    for (int i = 0; i < line.size(); ++i) {
        QPainterPath glyph;
        const qreal w = letter(line.at(i), glyph);
        // The letter is drawn at the origin and shifted right by the width of everything before
        // it.
        all.addPath(glyph.translated(x, 0));
        x += w;
        // Tracking goes only between letters, so the advance spans exactly from the first letter
        // to the last. "Notavo" at 0.3 gives 5.73 + 1.5 = 7.23.
        if (i + 1 < line.size())
            x += tracking;
    }
    if (advance)
        *advance = x;
    return all;
}

} // namespace StrokeGlyphs
