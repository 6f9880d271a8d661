#include "shapes/PolygonRegion.h"

#include <QRect>

#include <algorithm>
#include <map>
#include <vector>

// The scan conversion is the classic X11 polygon-to-region one that QRegion
// uses: each edge walks its x from row to row with an integer Bresenham
// stepper; a row takes the x of every active edge (even-odd) or of those where
// the winding count crosses zero (winding), and pairs them into spans
// [x0, x1). Only the collection of the rectangles differs: rows of equal spans
// still merge into one band, but the list grows geometrically.
namespace PolygonRegion {

namespace {

struct Edge
{
    qint64 x = 0;  // x on the current row
    qint64 d = 0;  // Bresenham decision variable
    qint64 m = 0;  // whole pixels per row
    qint64 m1 = 0; // one more (or less) than m
    qint64 incr1 = 0;
    qint64 incr2 = 0;
    qint64 lastRow = 0;    // the edge's last row: one above its lower end
    bool downward = false; // listed from top to bottom
};

Edge makeEdge(const ShapePoint &top, const ShapePoint &bottom, bool downward)
{
    Edge e;
    const qint64 dy = qint64(bottom.Y) - top.Y;
    const qint64 dx = qint64(bottom.X) - top.X;
    e.x = top.X;
    e.lastRow = qint64(bottom.Y) - 1;
    e.downward = downward;
    e.m = dx / dy;
    if (dx < 0) {
        e.m1 = e.m - 1;
        e.incr1 = -2 * dx + 2 * dy * e.m1;
        e.incr2 = -2 * dx + 2 * dy * e.m;
        e.d = 2 * e.m * dy - 2 * dx - 2 * dy;
    } else {
        e.m1 = e.m + 1;
        e.incr1 = 2 * dx - 2 * dy * e.m1;
        e.incr2 = 2 * dx - 2 * dy * e.m;
        e.d = -2 * e.m * dy + 2 * dx;
    }
    return e;
}

void step(Edge &e)
{
    const bool takeM1 = e.m1 > 0 ? e.d > 0 : e.d >= 0;
    if (takeM1) {
        e.x += e.m1;
        e.d += e.incr1;
    } else {
        e.x += e.m;
        e.d += e.incr2;
    }
}

struct RowPoint
{
    qint64 x;
    qint64 y;
};

// Collects spans row by row into y-x banded rectangles, extending the last
// band while rows repeat it.
class BandBuilder
{
public:
    void addRow(const std::vector<std::pair<qint64, qint64>> &spans, qint64 y)
    {
        const size_t bandSize = m_rects.size() - m_bandStart;
        bool extend = !m_rects.empty() && bandSize == spans.size() && m_rects[m_bandStart].bottom() + 1 == y;
        for (size_t i = 0; extend && i < spans.size(); ++i) {
            const QRect &r = m_rects[m_bandStart + i];
            extend = r.left() == spans[i].first && r.right() == spans[i].second - 1;
        }
        if (extend) {
            for (size_t i = m_bandStart; i < m_rects.size(); ++i)
                m_rects[i].setBottom(int(y));
            return;
        }
        m_bandStart = m_rects.size();
        for (const auto &s : spans)
            m_rects.push_back(QRect(int(s.first), int(y), int(s.second - s.first), 1));
    }

    QRegion region() const
    {
        QRegion r;
        if (!m_rects.empty())
            r.setRects(m_rects.data(), int(m_rects.size()));
        return r;
    }

private:
    std::vector<QRect> m_rects;
    size_t m_bandStart = 0;
};

} // namespace

QRegion make(const ShapePoint *corners, int count, bool winding)
{
    if (count < 3)
        return QRegion();

    // Edges by the row they start on; within a row ordered by x, an edge going
    // before the first already there whose x is not smaller.
    std::map<qint64, std::vector<Edge>> starting;
    qint64 firstRow = 0;
    qint64 endRow = 0; // one past the last row
    bool any = false;
    const ShapePoint *prev = &corners[count - 1];
    for (int i = 0; i < count; ++i) {
        const ShapePoint *cur = &corners[i];
        const bool downward = !(prev->Y > cur->Y);
        const ShapePoint &top = downward ? *prev : *cur;
        const ShapePoint &bottom = downward ? *cur : *prev;
        if (top.Y != bottom.Y) {
            const Edge e = makeEdge(top, bottom, downward);
            auto &list = starting[top.Y];
            auto at = list.begin();
            while (at != list.end() && at->x < e.x)
                ++at;
            list.insert(at, e);
            firstRow = any ? std::min<qint64>(firstRow, top.Y) : top.Y;
            endRow = any ? std::max<qint64>(endRow, bottom.Y) : bottom.Y;
            any = true;
        }
        prev = cur;
    }
    if (!any)
        return QRegion();
    // QRegion refuses polygons this tall; so do we, to stay the same.
    if (endRow - firstRow > 100000)
        return QRegion();

    std::vector<Edge> active;
    std::vector<Edge> kept;
    std::vector<RowPoint> points;
    std::vector<char> chained;
    auto next = starting.begin();
    for (qint64 y = firstRow; y < endRow; ++y) {
        if (next != starting.end() && next->first == y) {
            // Each new edge goes before the first active one whose x is not
            // smaller, searching on from the edge inserted before it.
            size_t at = 0;
            for (const Edge &e : next->second) {
                while (at < active.size() && active[at].x < e.x)
                    ++at;
                active.insert(active.begin() + qint64(at), e);
                ++at;
            }
            ++next;
        }

        if (winding) {
            // The edges where the winding count leaves or returns to zero.
            chained.assign(active.size(), 0);
            bool outside = true;
            int count = 0;
            for (size_t i = 0; i < active.size(); ++i) {
                count += active[i].downward ? 1 : -1;
                if (outside == (count != 0)) {
                    chained[i] = 1;
                    outside = !outside;
                }
            }
        }

        kept.clear();
        for (size_t i = 0; i < active.size(); ++i) {
            Edge &e = active[i];
            if (!winding || chained[i])
                points.push_back(RowPoint{e.x, y});
            if (e.lastRow == y)
                continue;
            step(e);
            kept.push_back(e);
        }
        // Insertion sort: the order barely changes from row to row, and edges
        // of equal x keep their order.
        for (size_t i = 1; i < kept.size(); ++i) {
            const Edge e = kept[i];
            size_t j = i;
            for (; j > 0 && kept[j - 1].x > e.x; --j)
                kept[j] = kept[j - 1];
            kept[j] = e;
        }
        active.swap(kept);
    }

    // Pair the points in order into spans, merging spans that touch, and hand
    // each row's spans over when the next point lies on another row.
    BandBuilder bands;
    std::vector<std::pair<qint64, qint64>> row;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const RowPoint &p0 = points[i];
        const RowPoint &p1 = points[i + 1];
        if (p1.x != p0.x) {
            if (!row.empty() && row.back().second == p0.x)
                row.back().second = p1.x;
            else
                row.emplace_back(p0.x, p1.x);
        }
        if (!row.empty() && (i + 2 >= points.size() || points[i + 2].y != p0.y)) {
            bands.addRow(row, p0.y);
            row.clear();
        }
    }
    return bands.region();
}

} // namespace PolygonRegion
