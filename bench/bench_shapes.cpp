// The costs on the pointer's path: the point test of every hot spot on each
// move over the note, and a drag step with the outline's region every 10 ms.
#include "note/DragStep.h"
#include "shapes/ShapeFile.h"
#include "shapes/clsVorm.h"

#include <QDir>
#include <QFileInfo>
#include <QPolygon>
#include <QRegion>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A missing file here is reported and skipped. If menuskin.dat is present, its region is also
// timed and the drag uses it as the outline.
const char *const ShippedShapes[] = {"menuskin.dat", "menuskin_minbutton.dat", "menuskin_maxbutton.dat",
                                     "menuskin_closebutton.dat", "menuskin_movebutton.dat"};

// A 101-corner star over the 320 x 200 picture: every row crosses many edges.
QVector<ShapePoint> starCorners()
{
    QVector<ShapePoint> corners;
    // Even corners lie on radius 95 and odd ones on 40. X is stretched by 1.6, so the outer points
    // reach x 8..312 and y 5..195, inside the 320 x 200 picture.
    for (int i = 0; i < clsVorm::TableSize; ++i) {
        const double angle = 2 * M_PI * i / clsVorm::TableSize;
        const double radius = i % 2 ? 40 : 95;
        corners.append(ShapePoint{int(std::lround(160 + radius * 1.6 * std::cos(angle))),
                                  int(std::lround(100 + radius * std::sin(angle)))});
    }
    return corners;
}

std::unique_ptr<clsVorm> loadShape(const QString &path)
{
    auto shape = std::make_unique<clsVorm>();
    // The shape is timed as Laad reads it back from the file, not as built in memory.
    shape->Laad(path);
    return shape;
}

// Pointer positions spread over the picture, as a hand would move.
std::vector<QPoint> pointerPositions()
{
    // Steps of 11 and 7 give 29 columns by 29 rows: 841 points, each below 320 and 200, so the
    // qint16 casts below keep them.
    std::vector<QPoint> points;
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 11)
            points.emplace_back(x, y);
    return points;
}

void opVorm(benchmark::State &state, const clsVorm *shape)
{
    const std::vector<QPoint> points = pointerPositions();
    size_t i = 0;
    for (auto _ : state) {
        const QPoint &p = points[i];
        benchmark::DoNotOptimize(shape->OpVorm(qint16(p.x()), qint16(p.y())));
        // The index wraps, so long runs cycle over the same 841 points.
        if (++i == points.size())
            i = 0;
    }
    // Items processed counts one point test per iteration.
    state.SetItemsProcessed(state.iterations());
}

void region(benchmark::State &state, const clsVorm *shape)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(shape->CreatePolygonRegion(clsVorm::FillAlternate));
}

// For comparison: the region through QRegion's own polygon constructor.
void qtRegion(benchmark::State &state, const clsVorm *shape)
{
    // The polygon is built before the timed loop, so only QRegion's constructor is measured, with
    // the odd-even rule beside CreatePolygonRegion's FillAlternate.
    QPolygon polygon;
    for (int i = 0; i < shape->pointCount(); ++i)
        polygon << QPoint(shape->points()[i].X, shape->points()[i].Y);
    for (auto _ : state)
        benchmark::DoNotOptimize(QRegion(polygon, Qt::OddEvenFill));
}

// One tick of a drag: the outline's region and the move.
void dragStep(benchmark::State &state, const clsVorm *outline)
{
    DragStep::Window window{9000, 0, 330 * 15, 230 * 15};
    const DragStep::Screen screen{1920 * 15, 1080 * 15, 15, 15};
    QPoint reference(1000, 500);
    int t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(outline->CreatePolygonRegion(clsVorm::FillAlternate));
        // The cursor wiggles by -20..19 in x and -15..14 in y, repeating every 120 ticks.
        const QPoint cursor(1000 + (t % 40) - 20, 500 + (t % 30) - 15);
        const DragStep::Result r = DragStep::step(window, screen, true, true, cursor, reference);
        // Each tick starts from the window and reference the last step returned, as in a real
        // drag.
        window.left = r.left;
        window.top = r.top;
        reference = r.reference;
        ++t;
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Arguments left over after the benchmark flags end the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir dir;
    const QString starPath = dir.filePath(QStringLiteral("star101.dat"));
    // The star is written through ShapeFile and read back, so it takes the same load path as the
    // shipped shapes.
    if (!dir.isValid() || !ShapeFile::write(starPath, starCorners())) {
        std::fprintf(stderr, "cannot write the test shape\n");
        return 1;
    }
    // Owns every loaded shape until main returns. The vector holds unique_ptrs, so the raw
    // pointers given to the benchmarks stay valid when it grows.
    std::vector<std::unique_ptr<clsVorm>> shapes;
    shapes.push_back(loadShape(starPath));
    const clsVorm *star = shapes.back().get();
    benchmark::RegisterBenchmark("OpVorm/star101", opVorm, star);
    benchmark::RegisterBenchmark("CreatePolygonRegion/star101", region, star);
    benchmark::RegisterBenchmark("QRegionPolygon/star101", qtRegion, star);

    // The star stands in as the outline unless menuskin.dat is found, and the drag benchmark's
    // name says which one was used.
    const clsVorm *outline = star;
    const QDir data(QStringLiteral(NOTAVO_DATA_DIR));
    for (const char *name : ShippedShapes) {
        const QString path = data.filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "skipped: %s is missing\n", name);
            continue;
        }
        shapes.push_back(loadShape(path));
        const clsVorm *shape = shapes.back().get();
        benchmark::RegisterBenchmark((std::string("OpVorm/") + name).c_str(), opVorm, shape);
        if (std::string(name) == "menuskin.dat") {
            outline = shape;
            benchmark::RegisterBenchmark("CreatePolygonRegion/menuskin.dat", region, shape);
        }
    }
    benchmark::RegisterBenchmark(outline == star ? "DragStep+region/star101" : "DragStep+region/menuskin.dat", dragStep,
                                 outline);

    // Runs the registered benchmarks that --benchmark_filter selects, all of them by default.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
