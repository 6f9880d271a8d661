#pragma once

#include <QtGlobal>

// One corner of a shape, in pixels. Laid out as two 32-bit integers so a table
// of them can be handed to polygon code as it is.
struct ShapePoint
{
    qint32 X = 0;
    qint32 Y = 0;
};

inline bool operator==(const ShapePoint &a, const ShapePoint &b)
{
    return a.X == b.X && a.Y == b.Y;
}
inline bool operator!=(const ShapePoint &a, const ShapePoint &b)
{
    return !(a == b);
}
