#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>

// Symbols and letters drawn as centre lines, to be stroked with a round pen.
// The generator draws no text through fonts: the pictures must come out the
// same on every machine, whatever fonts it has.
namespace StrokeGlyphs {

QPainterPath minus(const QPointF &centre, qreal halfWidth);
QPainterPath cross(const QPointF &centre, qreal halfSize);
// The hook of a question mark; its dot is questionDot.
QPainterPath questionHook(const QPointF &centre, qreal height);
QPointF questionDot(const QPointF &centre, qreal height);
// Four arrows pointing up, down, left and right from the centre: the shafts
// as lines, the heads as closed triangles to be filled.
QPainterPath moveShafts(const QPointF &centre, qreal reach);
QPainterPath moveHeads(const QPointF &centre, qreal reach, qreal headSize);

// A line of text in a small geometric monoline alphabet: letters of an
// x-height of 1 standing on the baseline y = 0 (capitals and ascenders reach
// up to -1.4, descenders down to 0.45). `tracking` is added between letters.
// Only the letters the generator needs are drawn; others leave a gap.
QPainterPath text(const QString &line, qreal tracking, qreal *advance = nullptr);

} // namespace StrokeGlyphs
