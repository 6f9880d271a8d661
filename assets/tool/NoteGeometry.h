#pragma once

#include "shapes/ShapePoint.h"

#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QVector>

// The one description of the note: the sheet, its two curled corners and the
// places of the painted buttons. The pictures are drawn from it and the shape
// files are cut from it, so they cannot drift apart.
namespace NoteGeometry {

inline constexpr int Width = 320;
inline constexpr int Height = 200;

// The sheet before its corners curl. Its top lies 30 px down because the note
// starts 30 px above the top of the screen.
inline constexpr qreal SheetLeft = 6;
inline constexpr qreal SheetTop = 30;
inline constexpr qreal SheetRight = 316;
inline constexpr qreal SheetBottom = 196;
inline constexpr qreal PlainCornerRadius = 3;

// A curled corner: the paper bends along `fold` (a cubic from `from` to `to`,
// which becomes the sheet's edge) and the rolled-over part ends in `lip`,
// the cubic from the same two points that lies over the sheet.
struct Curl
{
    QPointF from, foldC1, foldC2, to;
    QPointF lipC1, lipC2;
    QPointF corner; // the paper's original corner, now rolled away

    QPainterPath fold() const;
    // The rolled part together with the cut-away corner behind it: what the
    // curl paints. The window shape removes the corner.
    QPainterPath coverage() const;
    // The rolled part alone, bounded by the lip and the fold.
    QPainterPath rolled() const;
};

const Curl &topRightCurl();
const Curl &bottomLeftCurl();

// The four painted buttons: the place of each highlight picture, which is
// also the box its hot spot stays inside.
enum class Button { None, Minimise, Help, Close, Move };
inline constexpr Button AllButtons[] = {Button::Minimise, Button::Help, Button::Close, Button::Move};
QRect highlightRect(Button b);
QPointF buttonCentre(Button b);

// The window outline in client pixels, at most 101 corners.
QVector<ShapePoint> outline();
// The region the window shows: the outline filled even-odd, as the note
// builds it.
QRegion outlineRegion();

// The hot spot of a button: the part of its curl inside its highlight box.
QVector<ShapePoint> hotSpot(Button b);

// Turns a closed path into integer corners: flattened, rounded, and thinned
// where a corner adds less than `tolerance` pixels of detail.
QVector<ShapePoint> toCorners(const QPainterPath &path, qreal tolerance);

} // namespace NoteGeometry
