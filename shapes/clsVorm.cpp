#include "shapes/clsVorm.h"

#include "shapes/PolygonRegion.h"

#include <QtDebug>

#include <cmath>

namespace {

std::function<QPoint()> &frameProvider()
{
    static std::function<QPoint()> provider;
    return provider;
}

std::function<void(const QString &)> &errorReporter()
{
    static std::function<void(const QString &)> reporter;
    return reporter;
}

} // namespace

void clsVorm::setFrameProvider(std::function<QPoint()> provider)
{
    frameProvider() = std::move(provider);
}

void clsVorm::setErrorReporter(std::function<void(const QString &)> reporter)
{
    errorReporter() = std::move(reporter);
}

clsVorm::clsVorm()
{
    if (frameProvider()) {
        const QPoint frame = frameProvider()();
        FrameX = frame.x();
        FrameY = frame.y();
    }
}

void clsVorm::Laad(const QString &fname)
{
    const ShapeTable::Applied applied =
        ShapeTable::apply(fname, ShapeTable::NoteShape, Points.data(), QPoint(FrameX, FrameY));
    ++m_revision;
    if (applied.changed)
        PointCount = applied.count;
    if (applied.message.isEmpty())
        return;
    if (errorReporter())
        errorReporter()(applied.message);
    else
        qWarning().noquote() << applied.message << fname;
}

QRegion clsVorm::CreatePolygonRegion(int m_FillMode) const
{
    if (PointCount < 3)
        return QRegion();
    // The same pixels as QRegion(QPolygon), without its cost for tall shapes.
    return PolygonRegion::make(Points.data(), PointCount, m_FillMode == FillWinding);
}

QRegion clsVorm::CreatePolygonRegion(int m_FillMode, double scale, QPoint origin) const
{
    if (PointCount < 3)
        return QRegion();
    std::array<ShapePoint, TableSize> sized{};
    for (int i = 0; i < PointCount; ++i) {
        sized[i].X = qint32(std::lround((Points[i].X - FrameX) * scale)) + origin.x();
        sized[i].Y = qint32(std::lround((Points[i].Y - FrameY) * scale)) + origin.y();
    }
    return PolygonRegion::make(sized.data(), PointCount, m_FillMode == FillWinding);
}

bool clsVorm::OpVorm(qint16 x, qint16 y) const
{
    // Worked in 64 bits: the crossing of a long, tall edge overflows 16 bits.
    // A row crosses at most PointCount edges, so one table per corner suffices.
    std::array<qint64, TableSize> crossings;
    int n = 0;
    for (int i = 0; i < PointCount; ++i) {
        const int j = (i + 1 == PointCount) ? 0 : i + 1;
        const qint64 xi = qint64(Points[i].X) - FrameX;
        const qint64 yi = qint64(Points[i].Y) - FrameY;
        const qint64 xj = qint64(Points[j].X) - FrameX;
        const qint64 yj = qint64(Points[j].Y) - FrameY;
        if ((y < yi) == (y < yj))
            continue;
        // C++ division truncates toward zero, as the format's readers expect.
        crossings[n++] = xi + ((xj - xi) * (y - yi)) / (yj - yi);
    }

    // Selection sort: each place in turn takes the smallest value left.
    for (int k = 0; k + 1 < n; ++k) {
        int smallest = k;
        for (int m = k + 1; m < n; ++m)
            if (crossings[m] < crossings[smallest])
                smallest = m;
        std::swap(crossings[k], crossings[smallest]);
    }

    for (int k = 0; k + 1 < n; k += 2)
        if (crossings[k] <= x && x <= crossings[k + 1])
            return true;
    return false;
}
