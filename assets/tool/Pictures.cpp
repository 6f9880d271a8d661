#include "Pictures.h"

#include "Raster.h"
#include "StrokeGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

using NoteGeometry::Button;

namespace Pictures {

namespace {

const QColor Paper(255, 253, 80);
const QColor Ink(74, 70, 58);         // the symbols on the curls' undersides
const QColor LitInk(0, 128, 124);     // teal, for a lit button
const QColor Glow(64, 200, 190, 110); // the soft light behind a lit button
const QColor Shade(110, 96, 0, 120);  // shadows fall on yellow paper

void paintPaper(QPainter &p)
{
    using namespace NoteGeometry;
    // Barely lighter at the top and deeper at the foot, so the sheet reads
    // as paper; the message area keeps the paper's own colour.
    QLinearGradient body(0, SheetTop, 0, SheetBottom);
    body.setColorAt(0.0, QColor(255, 254, 94));
    body.setColorAt(0.18, Paper);
    body.setColorAt(0.75, Paper);
    body.setColorAt(1.0, QColor(252, 246, 70));
    p.fillRect(QRectF(0, 0, Width, Height), body);

    // The glued strip along the top edge of a sticky note.
    QLinearGradient strip(0, SheetTop, 0, SheetTop + 10);
    strip.setColorAt(0.0, QColor(200, 180, 0, 34));
    strip.setColorAt(0.7, QColor(200, 180, 0, 12));
    strip.setColorAt(1.0, QColor(200, 180, 0, 0));
    p.fillRect(QRectF(0, SheetTop, Width, 10), strip);
}

void paintCurl(QPainter &p, const NoteGeometry::Curl &c)
{
    // The underside of the rolled paper: shaded where it bends at the fold,
    // brightest across the roll, a touch darker as it turns under at the lip.
    const QPointF foldMid = c.fold().pointAtPercent(0.5);
    QPainterPath lip(c.from);
    lip.cubicTo(c.lipC1, c.lipC2, c.to);
    const QPointF lipMid = lip.pointAtPercent(0.5);
    QLinearGradient underside(foldMid, lipMid);
    underside.setColorAt(0.0, QColor(192, 189, 170));
    underside.setColorAt(0.14, QColor(226, 224, 210));
    underside.setColorAt(0.42, QColor(255, 255, 252));
    underside.setColorAt(0.8, QColor(247, 246, 238));
    underside.setColorAt(1.0, QColor(221, 219, 202));
    p.fillPath(c.coverage(), underside);

    p.setPen(QPen(QColor(120, 110, 60, 150), 0.7));
    p.drawPath(lip);
    p.setPen(Qt::NoPen);
}

void paintGlow(QPainter &p, Button b, const NoteGeometry::Curl &c)
{
    // Fades out inside the highlight box, so the lit piece joins the picture
    // around it without a seam.
    const QRectF box = NoteGeometry::highlightRect(b);
    const QPointF centre = NoteGeometry::buttonCentre(b);
    const qreal radius = qMin(box.width(), box.height()) / 2 - 0.5;
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0.0, Glow);
    glow.setColorAt(0.6, QColor(Glow.red(), Glow.green(), Glow.blue(), Glow.alpha() / 2));
    glow.setColorAt(1.0, QColor(Glow.red(), Glow.green(), Glow.blue(), 0));
    p.save();
    p.setClipPath(c.coverage());
    if (b == Button::Move) {
        // The arrows are wider than high: an oval light fits them better.
        p.translate(centre);
        p.scale(box.width() / box.height(), 1.0);
        p.translate(-centre);
    }
    p.fillRect(box, glow);
    p.restore();
}

void strokeGlyph(QPainter &p, const QPainterPath &path, const QColor &colour, qreal width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(path, pen);
}

void paintButtons(QPainter &p, Button lit)
{
    using namespace NoteGeometry;
    const auto inkFor = [lit](Button b) { return b == lit ? LitInk : Ink; };
    const auto widthFor = [lit](Button b) { return b == lit ? 2.1 : 1.8; };

    if (lit != Button::None)
        paintGlow(p, lit, lit == Button::Move ? bottomLeftCurl() : topRightCurl());

    strokeGlyph(p, StrokeGlyphs::minus(buttonCentre(Button::Minimise), 4.0), inkFor(Button::Minimise),
                widthFor(Button::Minimise));

    const QPointF help = buttonCentre(Button::Help);
    strokeGlyph(p, StrokeGlyphs::questionHook(help, 12.5), inkFor(Button::Help), widthFor(Button::Help));
    p.setBrush(inkFor(Button::Help));
    p.drawEllipse(StrokeGlyphs::questionDot(help, 12.5), widthFor(Button::Help) * 0.62, widthFor(Button::Help) * 0.62);

    strokeGlyph(p, StrokeGlyphs::cross(buttonCentre(Button::Close), 3.4), inkFor(Button::Close),
                widthFor(Button::Close));

    const QPointF move = buttonCentre(Button::Move) + QPointF(-1, 0);
    strokeGlyph(p, StrokeGlyphs::moveShafts(move, 7.5), inkFor(Button::Move), widthFor(Button::Move) * 0.85);
    p.setBrush(inkFor(Button::Move));
    p.drawPath(StrokeGlyphs::moveHeads(move, 9.5, 3.6));
    p.setBrush(Qt::NoBrush);
}

} // namespace

QImage note(int scale, Button lit)
{
    using namespace NoteGeometry;
    QImage img(Width * scale, Height * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        paintPaper(p);
    }
    // The lifted lips cast a soft shadow down and to the right.
    for (const Curl *c : {&topRightCurl(), &bottomLeftCurl()})
        Raster::castShadow(img, scale, c->coverage(), QPointF(1.0, 1.8), 3.2, Shade);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        paintCurl(p, topRightCurl());
        paintCurl(p, bottomLeftCurl());
        paintButtons(p, lit);
    }
    Raster::cutToOutline(img, scale);
    return img.convertToFormat(QImage::Format_RGB888);
}

QImage highlight(Button b, int scale)
{
    const QRect r = NoteGeometry::highlightRect(b);
    return note(scale, b).copy(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
}

QImage splash(int scale)
{
    // Drawn on the very paper it covers.
    QImage img = note(scale).copy(SplashPlace.x() * scale, SplashPlace.y() * scale, SplashSize.width() * scale,
                                  SplashSize.height() * scale);
    img = img.convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        const qreal centreX = 96; // the width the message box shows

        qreal advance = 0;
        const qreal xHeight = 15;
        QPainterPath word = StrokeGlyphs::text(QStringLiteral("Notavo"), 0.3, &advance);
        QTransform t;
        t.translate(centreX - advance * xHeight / 2, 44);
        t.scale(xHeight, xHeight);
        strokeGlyph(p, t.map(word), QColor(70, 62, 18), 2.7);

        const qreal small = 5.6;
        QPainterPath tag = StrokeGlyphs::text(QStringLiteral("stays on top"), 0.55, &advance);
        QTransform u;
        u.translate(centreX - advance * small / 2, 63);
        u.scale(small, small);
        strokeGlyph(p, u.map(tag), QColor(0, 118, 114), 1.1);
    }
    return img.convertToFormat(QImage::Format_RGB888);
}

} // namespace Pictures
