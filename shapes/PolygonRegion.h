#pragma once

#include "shapes/ShapePoint.h"

#include <QRegion>

// The region of a polygon, pixel for pixel the one QRegion(QPolygon, rule)
// makes, built in time linear in its rows. QRegion's own polygon constructor
// grows its rectangle list one row at a time, which makes a tall slanted
// polygon cost seconds to hours; a shape file can ask for one 65,535 rows tall.
namespace PolygonRegion {

QRegion make(const ShapePoint *corners, int count, bool winding);

} // namespace PolygonRegion
