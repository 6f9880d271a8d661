// Feeds arbitrary bytes to the shape file reader and the shape that loads them,
// then asks the shape for point tests and regions. Besides the sanitizers it
// checks what must hold for any input: the shape agrees with the reader, never
// holds more corners than its table, round-trips through the writer, and
// finds no point outside its corners' bounding box, and its region has the
// pixels QRegion would give the polygon.
#include "FuzzCheck.h"
#include "shapes/ShapeFile.h"
#include "shapes/clsVorm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int FrameX = 4;
constexpr int FrameY = 23;

QString g_path;
int g_reports = 0;

// The pixels of a region as merged spans per row, whatever rectangles make it up.
std::map<int, std::vector<std::pair<int, int>>> pixelRows(const QRegion &region)
{
    std::map<int, std::vector<std::pair<int, int>>> rows;
    for (const QRect &r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            rows[y].emplace_back(r.left(), r.right() + 1);
    for (auto &[y, spans] : rows) {
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto &s : spans) {
            if (!merged.empty() && merged.back().second >= s.first)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        spans.swap(merged);
    }
    return rows;
}

void removeScratch()
{
    QFile::remove(g_path);
}

void writeScratch(const QByteArray &bytes)
{
    QFile file(g_path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

void checkPoints(const clsVorm &shape)
{
    const qint32 n = shape.pointCount();
    if (n <= 0) {
        FUZZ_CHECK(!shape.OpVorm(0, 0));
        FUZZ_CHECK(shape.CreatePolygonRegion(clsVorm::FillAlternate).isEmpty());
        return;
    }
    // Bounding box of the corners in client coordinates.
    qint64 minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (int i = 0; i < n; ++i) {
        const qint64 x = qint64(shape.points()[i].X) - shape.frameX();
        const qint64 y = qint64(shape.points()[i].Y) - shape.frameY();
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const auto clamp16 = [](qint64 v) { return qint16(std::clamp<qint64>(v, -32768, 32767)); };
    // An edge crosses a row between its two ends, and only from its smaller y
    // up to its larger one: nothing outside that box is inside.
    const auto probe = [&](qint16 x, qint16 y) {
        const bool inside = shape.OpVorm(x, y);
        if (x < minX || x > maxX || y < minY || y >= maxY)
            FUZZ_CHECK(!inside);
    };

    // Corners and their neighbours, where rounding and the end rules matter.
    // A dozen of them: each test walks every edge, and the fuzzer's own
    // bookkeeping of those comparisons is what slows it down.
    for (int i = 0; i < std::min(n, 12); ++i) {
        const qint64 cx = qint64(shape.points()[i].X) - shape.frameX();
        const qint64 cy = qint64(shape.points()[i].Y) - shape.frameY();
        probe(clamp16(cx), clamp16(cy));
        probe(clamp16(cx - 1), clamp16(cy));
        probe(clamp16(cx + 1), clamp16(cy + 1));
    }
    // The corners of the 16-bit plane and the middle of the box.
    probe(-32768, -32768);
    probe(32767, 32767);
    probe(-32768, 32767);
    probe(32767, -32768);
    probe(clamp16((minX + maxX) / 2), clamp16((minY + maxY) / 2));

    // Regions are in window coordinates and stay within the corners' box.
    const QRect box(QPoint(int(minX + shape.frameX()), int(minY + shape.frameY())),
                    QPoint(int(maxX + shape.frameX()), int(maxY + shape.frameY())));
    // Small enough for QRegion's own polygon constructor, which is slow on
    // tall shapes: the pixels must be the same.
    const bool compareWithQt = maxY - minY <= 400;
    QPolygon polygon;
    for (int i = 0; compareWithQt && i < n; ++i)
        polygon << QPoint(shape.points()[i].X, shape.points()[i].Y);
    for (int mode : {clsVorm::FillAlternate, clsVorm::FillWinding}) {
        const QRegion region = shape.CreatePolygonRegion(mode);
        if (n < 3)
            FUZZ_CHECK(region.isEmpty());
        else if (!region.isEmpty())
            FUZZ_CHECK(box.contains(region.boundingRect()));
        if (compareWithQt && n >= 3) {
            const QRegion qt(polygon, mode == clsVorm::FillWinding ? Qt::WindingFill : Qt::OddEvenFill);
            FUZZ_CHECK(pixelRows(region) == pixelRows(qt));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_path = QDir::temp().filePath(QStringLiteral("notavo-fuzz-%1.dat").arg(QCoreApplication::applicationPid()));
    std::atexit(removeScratch);
    clsVorm::setErrorReporter([](const QString &) { ++g_reports; });
    clsVorm::setFrameProvider([] { return QPoint(FrameX, FrameY); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ShapeFile::ReadResult parsed = ShapeFile::parse(bytes, clsVorm::TableSize);
    FUZZ_CHECK(parsed.corners.size() <= clsVorm::TableSize);

    writeScratch(bytes);
    clsVorm shape;
    const int reportsBefore = g_reports;
    shape.Laad(g_path);

    // The shape took exactly what the reader got.
    FUZZ_CHECK((g_reports != reportsBefore) == (parsed.status == ShapeFile::ReadResult::BadHeader));
    FUZZ_CHECK(shape.pointCount() <= clsVorm::TableSize);
    FUZZ_CHECK(shape.pointCount() == (parsed.countRead ? std::min<qint32>(parsed.count, clsVorm::TableSize) : 0));
    for (int i = 0; i < parsed.corners.size(); ++i) {
        FUZZ_CHECK(shape.points()[i].X == parsed.corners[i].X + FrameX);
        FUZZ_CHECK(shape.points()[i].Y == parsed.corners[i].Y + FrameY);
    }
    if (parsed.danglingX)
        FUZZ_CHECK(shape.points()[parsed.corners.size()].X == parsed.lastX);

    // What was read completely is written back and read again unchanged.
    if (parsed.status == ShapeFile::ReadResult::Ok) {
        const ShapeFile::ReadResult again = ShapeFile::parse(ShapeFile::format(parsed.corners), clsVorm::TableSize);
        FUZZ_CHECK(again.status == ShapeFile::ReadResult::Ok);
        FUZZ_CHECK(again.corners.size() == parsed.corners.size());
        for (int i = 0; i < parsed.corners.size(); ++i)
            FUZZ_CHECK(again.corners[i] == parsed.corners[i]);
    }

    checkPoints(shape);

    // Loading the same file again over the loaded shape changes nothing.
    const auto table = shape.points();
    const qint32 count = shape.pointCount();
    shape.Laad(g_path);
    FUZZ_CHECK(shape.pointCount() == count);
    FUZZ_CHECK(shape.points() == table);
    return 0;
}
