#include "NoteGeometry.h"

#include <QPolygon>
#include <QtMath>

#include <cmath>

namespace NoteGeometry {

namespace {

constexpr qreal Reach = 14; // how far a curl's paint runs past the sheet's edge

QPointF sheetCentre()
{
    return {(SheetLeft + SheetRight) / 2, (SheetTop + SheetBottom) / 2};
}

// A point on the sheet's edge moved outward, away from the sheet.
QPointF beyond(const QPointF &p, const QPointF &corner)
{
    const qreal sx = corner.x() > sheetCentre().x() ? Reach : -Reach;
    const qreal sy = corner.y() > sheetCentre().y() ? Reach : -Reach;
    if (qFuzzyCompare(p.x(), corner.x()))
        return {p.x() + sx, p.y()};
    return {p.x(), p.y() + sy};
}

// The outline as exact curves, walked clockwise from the top-left corner.
QPainterPath outlinePath()
{
    const qreal r = PlainCornerRadius;
    const Curl &tr = topRightCurl();
    const Curl &bl = bottomLeftCurl();
    QPainterPath p;
    p.moveTo(SheetLeft, SheetTop + r);
    p.quadTo(SheetLeft, SheetTop, SheetLeft + r, SheetTop);
    p.lineTo(tr.from);
    p.cubicTo(tr.foldC1, tr.foldC2, tr.to);
    p.lineTo(SheetRight, SheetBottom - r);
    p.quadTo(SheetRight, SheetBottom, SheetRight - r, SheetBottom);
    p.lineTo(bl.from);
    p.cubicTo(bl.foldC1, bl.foldC2, bl.to);
    p.closeSubpath();
    return p;
}

qreal distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const qreal len2 = QPointF::dotProduct(ab, ab);
    if (len2 <= 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    const qreal t = qBound<qreal>(0, QPointF::dotProduct(p - a, ab) / len2, 1);
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

} // namespace

QPainterPath Curl::fold() const
{
    QPainterPath p(from);
    p.cubicTo(foldC1, foldC2, to);
    return p;
}

QPainterPath Curl::coverage() const
{
    QPainterPath p(from);
    p.cubicTo(lipC1, lipC2, to);
    p.lineTo(beyond(to, corner));
    const qreal sx = corner.x() > sheetCentre().x() ? Reach : -Reach;
    const qreal sy = corner.y() > sheetCentre().y() ? Reach : -Reach;
    p.lineTo(corner + QPointF(sx, sy));
    p.lineTo(beyond(from, corner));
    p.closeSubpath();
    return p;
}

QPainterPath Curl::rolled() const
{
    return coverage().intersected(outlinePath());
}

// The upper-right corner rolls forward along a fold that runs from the top
// edge round to the right edge; its lip carries the three small buttons.
const Curl &topRightCurl()
{
    static const Curl c{
        {238, SheetTop}, {281, SheetTop}, {SheetRight, 65},       {SheetRight, 108},
        {249, 68},       {284, 101},      {SheetRight, SheetTop},
    };
    return c;
}

// The lower-left corner curls up; its lip carries the four move arrows.
const Curl &bottomLeftCurl()
{
    static const Curl c{
        {72, SheetBottom}, {36, SheetBottom}, {SheetLeft, 180},         {SheetLeft, 156},
        {62, 167},         {27, 151},         {SheetLeft, SheetBottom},
    };
    return c;
}

QRect highlightRect(Button b)
{
    switch (b) {
    case Button::Minimise:
        return {257, 44, 17, 19};
    case Button::Help:
        return {275, 52, 22, 22};
    case Button::Close:
        return {296, 72, 13, 20};
    case Button::Move:
        return {9, 160, 65, 36};
    case Button::None:
        break;
    }
    return {};
}

QPointF buttonCentre(Button b)
{
    const QRectF r = highlightRect(b);
    return r.center();
}

QVector<ShapePoint> toCorners(const QPainterPath &path, qreal tolerance)
{
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    if (polygons.isEmpty())
        return {};
    // The largest piece: intersections may leave slivers of a pixel or less.
    const QPolygonF *largest = &polygons.first();
    for (const QPolygonF &poly : polygons) {
        if (poly.boundingRect().width() * poly.boundingRect().height() >
            largest->boundingRect().width() * largest->boundingRect().height())
            largest = &poly;
    }

    QVector<QPointF> pts;
    for (const QPointF &p : *largest) {
        const QPointF q(std::round(p.x()), std::round(p.y()));
        if (pts.isEmpty() || pts.last() != q)
            pts.append(q);
    }
    while (pts.size() > 1 && pts.first() == pts.last())
        pts.removeLast();

    // Drop the corner that matters least, again and again, while it adds
    // less than the tolerance: straight runs collapse to their two ends.
    for (;;) {
        const int n = pts.size();
        if (n <= 3)
            break;
        int best = -1;
        qreal bestDeviation = tolerance;
        for (int i = 0; i < n; ++i) {
            const qreal d = distanceToSegment(pts[i], pts[(i + n - 1) % n], pts[(i + 1) % n]);
            if (d <= bestDeviation) {
                bestDeviation = d;
                best = i;
            }
        }
        if (best < 0)
            break;
        pts.remove(best);
    }

    QVector<ShapePoint> corners;
    corners.reserve(pts.size());
    for (const QPointF &p : pts)
        corners.append(ShapePoint{qRound(p.x()), qRound(p.y())});
    return corners;
}

QVector<ShapePoint> outline()
{
    return toCorners(outlinePath(), 0.45);
}

QRegion outlineRegion()
{
    const QVector<ShapePoint> corners = outline();
    QPolygon polygon;
    for (const ShapePoint &p : corners)
        polygon << QPoint(p.X, p.Y);
    return QRegion(polygon, Qt::OddEvenFill);
}

QVector<ShapePoint> hotSpot(Button b)
{
    const Curl &curl = b == Button::Move ? bottomLeftCurl() : topRightCurl();
    QPainterPath box;
    box.addRect(highlightRect(b));
    QVector<ShapePoint> corners = toCorners(curl.rolled().intersected(box), 0.45);
    // Rounding must not carry a corner out of the highlight's box.
    const QRect r = highlightRect(b);
    for (ShapePoint &p : corners) {
        p.X = qBound(r.left(), p.X, r.right());
        p.Y = qBound(r.top(), p.Y, r.bottom());
    }
    return corners;
}

} // namespace NoteGeometry
