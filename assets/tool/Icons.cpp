/*
 * Paints the program's icons onto transparent square images of any size, drawing in 16 units.
 * sheet() draws a paper with an optional folded corner and outline, writing() adds grey lines, and
 * each icon stacks these on its own ground. Sizes from 32 up gain a shadow, writing and a gradient
 * fill.
 */
#include "Icons.h"

#include "StrokeGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Icons {

namespace {

const QColor Paper(255, 253, 80);
const QColor PaperEdge(150, 132, 20);
const QColor Underside(246, 245, 232);

QImage canvas(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void begin(QPainter &p, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    // After this one unit is size/16 device pixels: 2 at size 32, 16 at 256.
    p.scale(size / 16.0, size / 16.0);
}

// Moves a rectangle's edges onto the centres of device pixels, so a one-pixel
// outline stays sharp at every size.
QRectF onPixelCentres(const QRectF &r, qreal scale)
{
    // Example at scale 2: an edge at 3 units lies at device 6, floor 6 plus 0.5 gives 6.5, back to
    // 3.25 units, the middle of pixel 6.
    const auto snap = [scale](qreal u) { return (std::floor(u * scale) + 0.5) / scale; };
    return QRectF(QPointF(snap(r.left()), snap(r.top())), QPointF(snap(r.right()), snap(r.bottom())));
}

// A sheet with its top-right corner folded over, in the box r; `fold` is the
// length the corner gives up along each edge. With `outlined` it gets a
// one-pixel darker edge.
void sheet(QPainter &p, QRectF r, qreal fold, const QColor &paper, bool outlined, qreal scale)
{
    if (outlined)
        r = onPixelCentres(r, scale);
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - fold, r.top());
    body.lineTo(r.right(), r.top() + fold);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, paper.lighter(103));
    g.setColorAt(1, paper.darker(104));
    // A pen of 1/scale units is one device pixel wide at every size.
    p.setPen(outlined ? QPen(PaperEdge, 1.0 / scale, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin) : QPen(Qt::NoPen));
    // Only at scale 2 and up, sizes 32 and more, is the paper shaded by the gradient.
    p.setBrush(scale >= 2 ? QBrush(g) : QBrush(paper));
    p.drawPath(body);

    if (fold > 0) {
        QPainterPath flap;
        flap.moveTo(r.right() - fold, r.top());
        flap.lineTo(r.right() - fold, r.top() + fold);
        flap.lineTo(r.right(), r.top() + fold);
        flap.closeSubpath();
        // The flap lies inside the body, below the cut edge, so it is painted over the paper in
        // the underside colour.
        p.setBrush(Underside);
        p.drawPath(flap);
    }
    p.setBrush(Qt::NoBrush);
}

void writing(QPainter &p, const QRectF &r, int lines)
{
    p.setPen(QPen(QColor(120, 108, 40, 150), 0.45, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < lines; ++i) {
        // With three lines they sit at 42, 59 and 76 percent of the height; the last ends 42
        // percent short of the right edge, the others 18.
        const qreal y = r.top() + r.height() * (0.42 + 0.17 * i);
        const qreal end = r.right() - r.width() * (i == lines - 1 ? 0.42 : 0.18);
        p.drawLine(QPointF(r.left() + r.width() * 0.18, y), QPointF(end, y));
    }
}

} // namespace

QImage note(int size)
{
    QImage img = canvas(size);
    QPainter p(&img);
    begin(p, size);
    const bool detailed = size >= 32;

    QLinearGradient ground(0, 0, 0, 16);
    ground.setColorAt(0, QColor(92, 90, 30));
    ground.setColorAt(1, QColor(54, 54, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);

    const QRectF paper(3, 3, 10, 10);
    if (detailed) {
        p.setBrush(QColor(0, 0, 0, 70));
        // The shadow is the same box moved down and right by under half a unit.
        p.drawRect(paper.translated(0.35, 0.45));
    }
    sheet(p, paper, 3, Paper, false, size / 16.0);
    if (detailed)
        writing(p, paper, 3);
    return img;
}

QImage editor(int size)
{
    QImage img = canvas(size);
    QPainter p(&img);
    begin(p, size);
    const bool detailed = size >= 32;
    const qreal scale = size / 16.0;
    // Back to front: each sheet lies 3 units up and right of the one behind and is darker the
    // further back; only the front one is folded.
    sheet(p, QRectF(0, 6, 9, 9), 0, Paper.darker(114), true, scale);
    sheet(p, QRectF(3, 3, 9, 9), 0, Paper.darker(106), true, scale);
    sheet(p, QRectF(6, 0, 9, 9), 3, Paper, true, scale);
    if (detailed)
        writing(p, QRectF(6, 0, 9, 9), 2);
    return img;
}

QImage help(int size)
{
    QImage img = canvas(size);
    QPainter p(&img);
    begin(p, size);
    const bool detailed = size >= 32;
    sheet(p, QRectF(1.5, 1.5, 13, 13), 4, Paper, true, size / 16.0);
    const QPointF c(7.3, 8.9);
    const qreal h = 9.0;
    // The hook's stroke is a little thicker at the small sizes.
    QPen pen(Qt::black, detailed ? 1.7 : 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(StrokeGlyphs::questionHook(c, h), pen);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(StrokeGlyphs::questionDot(c, h), 1.05, 1.05);
    return img;
}

} // namespace Icons
