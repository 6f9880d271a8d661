#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

// Pixel work that QPainter does not offer: soft shadows, and cutting a
// picture to the note's window shape.
namespace Raster {

// Casts the shadow of `shape` (in logical pixels) onto `target`, which is
// drawn at `scale` device pixels per logical pixel.
void castShadow(QImage &target, int scale, const QPainterPath &shape, const QPointF &offset, qreal blurRadius,
                const QColor &colour);

// White outside the window shape, as the shape cuts it away, and a thin
// darker rim just inside it so the sheet has a crisp edge on any desktop.
void cutToOutline(QImage &target, int scale);

} // namespace Raster
