#pragma once

#include "shapes/ShapePoint.h"
#include "shapes/ShapeTable.h"

#include <QPoint>
#include <QRegion>
#include <QString>

#include <array>
#include <functional>

// One polygon shape read from a "2DPOLY" file: the note's outline or a hot
// spot. Corners are kept in window coordinates (client coordinates plus the
// window's frame offsets, measured once when the shape is made).
class clsVorm
{
public:
    static constexpr int TableSize = ShapeTable::Size;
    static constexpr int FillAlternate = 1; // even-odd
    static constexpr int FillWinding = 2;

    clsVorm();

    // Reads a shape file. A first line other than "2DPOLY" shows
    // "Erroneos file!" and leaves the shape as it was; any other failure stops
    // quietly, keeping what was read before it.
    void Laad(const QString &fname);

    // The outline as a region in window coordinates; an empty region for a
    // shape of fewer than three corners.
    QRegion CreatePolygonRegion(int m_FillMode) const;
    // The same outline at scale times its size: each corner, taken from the
    // shape's own origin, scaled and rounded, then placed at origin.
    QRegion CreatePolygonRegion(int m_FillMode, double scale, QPoint origin) const;

    // Whether the client point lies in the polygon (even-odd rule along the
    // row, both ends of each span included).
    bool OpVorm(qint16 x, qint16 y) const;

    const std::array<ShapePoint, TableSize> &points() const { return Points; }
    qint32 pointCount() const { return PointCount; }
    qint32 frameX() const { return FrameX; }
    qint32 frameY() const { return FrameY; }
    // Grows with every load, so owners can tell when the outline changed.
    int revision() const { return m_revision; }

    // Where new shapes take their frame offsets from: the distance from the
    // window's outer top-left corner to its client area. (0, 0) by default.
    static void setFrameProvider(std::function<QPoint()> provider);
    // Shows "Erroneos file!"; the default only logs it.
    static void setErrorReporter(std::function<void(const QString &)> reporter);

private:
    std::array<ShapePoint, TableSize> Points{};
    qint32 PointCount = 0;
    qint32 FrameX = 0;
    qint32 FrameY = 0;
    int m_revision = 0;
};
