// The point test and the region of one shape.
#include "shapes/PolygonRegion.h"
#include "shapes/ShapeFile.h"
#include "shapes/clsVorm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QPolygon>
#include <QRandomGenerator>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

class TestVorm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opVorm_data();
    void opVorm();
    void frameOffsets();
    void region_data();
    void region();
    void regionTooFewCorners_data();
    void regionTooFewCorners();
    void regionMatchesQtPolygonRegion_data();
    void regionMatchesQtPolygonRegion();
    void tallRegionDoesNotHang();

private:
    // A shape loaded from a file holding these client corners.
    void load(clsVorm &shape, const QList<QPoint> &corners);

    QTemporaryDir m_dir;
};

void TestVorm::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestVorm::cleanup()
{
    clsVorm::setFrameProvider(nullptr);
}

void TestVorm::load(clsVorm &shape, const QList<QPoint> &corners)
{
    QVector<ShapePoint> table;
    for (const QPoint &p : corners)
        table.append(ShapePoint{p.x(), p.y()});
    const QString path = m_dir.filePath(QStringLiteral("shape.dat"));
    QVERIFY(ShapeFile::write(path, table));
    shape.Laad(path);
    QCOMPARE(shape.pointCount(), qMin<int>(corners.size(), clsVorm::TableSize));
}

namespace {

const QList<QPoint> Square{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
const QList<QPoint> Triangle{{10, 0}, {20, 10}, {0, 10}};

// Twelve teeth of width 2 standing on a base: row 2 crosses 24 edges.
QList<QPoint> comb()
{
    QList<QPoint> corners{{0, 10}};
    for (int t = 0; t < 12; ++t)
        corners << QPoint(4 * t, 0) << QPoint(4 * t + 2, 0) << QPoint(4 * t + 2, 5) << QPoint(4 * t + 4, 5);
    corners << QPoint(48, 10);
    return corners;
}

// The pixels of a region as merged spans per row, whatever rectangles make it
// up: QRegion sometimes splits a row of a polygon into two bands.
QMap<int, QList<QPair<int, int>>> pixelRows(const QRegion &region)
{
    QMap<int, QList<QPair<int, int>>> rows;
    for (const QRect &r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            rows[y].append({r.left(), r.right() + 1});
    for (auto &spans : rows) {
        std::sort(spans.begin(), spans.end());
        QList<QPair<int, int>> merged;
        for (const auto &s : spans) {
            if (!merged.isEmpty() && merged.last().second >= s.first)
                merged.last().second = std::max(merged.last().second, s.second);
            else
                merged.append(s);
        }
        spans = merged;
    }
    return rows;
}

} // namespace

void TestVorm::opVorm_data()
{
    QTest::addColumn<QList<QPoint>>("corners");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("inside");

    QTest::newRow("square: left edge") << Square << QPoint(10, 15) << true;
    QTest::newRow("square: right edge") << Square << QPoint(20, 15) << true;
    QTest::newRow("square: top edge") << Square << QPoint(15, 10) << true;
    QTest::newRow("square: top-left corner") << Square << QPoint(10, 10) << true;
    QTest::newRow("square: top-right corner") << Square << QPoint(20, 10) << true;
    QTest::newRow("square: middle") << Square << QPoint(15, 15) << true;
    QTest::newRow("square: bottom edge") << Square << QPoint(15, 20) << false;
    QTest::newRow("square: bottom-left corner") << Square << QPoint(10, 20) << false;
    QTest::newRow("square: bottom-right corner") << Square << QPoint(20, 20) << false;
    QTest::newRow("square: left of it") << Square << QPoint(9, 15) << false;
    QTest::newRow("square: right of it") << Square << QPoint(21, 15) << false;
    QTest::newRow("square: above it") << Square << QPoint(15, 9) << false;

    QTest::newRow("triangle: apex") << Triangle << QPoint(10, 0) << true;
    QTest::newRow("triangle: left of the apex") << Triangle << QPoint(9, 0) << false;
    QTest::newRow("triangle: right of the apex") << Triangle << QPoint(11, 0) << false;
    QTest::newRow("triangle: row 5 left end") << Triangle << QPoint(5, 5) << true;
    QTest::newRow("triangle: row 5 right end") << Triangle << QPoint(15, 5) << true;
    QTest::newRow("triangle: row 5 before") << Triangle << QPoint(4, 5) << false;
    QTest::newRow("triangle: row 5 after") << Triangle << QPoint(16, 5) << false;
    QTest::newRow("triangle: base") << Triangle << QPoint(10, 10) << false;
    QTest::newRow("triangle: base corner") << Triangle << QPoint(0, 10) << false;

    // Crossings on row 1 are 3 and 0 for one listing, 0 and 4 for the other
    // (20 / -3 truncates to -6): division must truncate toward zero.
    const QList<QPoint> listedRight{{0, 0}, {10, 3}, {0, 3}};
    const QList<QPoint> listedDown{{0, 0}, {0, 3}, {10, 3}};
    QTest::newRow("truncation: listed right, (3, 1)") << listedRight << QPoint(3, 1) << true;
    QTest::newRow("truncation: listed right, (4, 1)") << listedRight << QPoint(4, 1) << false;
    QTest::newRow("truncation: listed down, (4, 1)") << listedDown << QPoint(4, 1) << true;
    QTest::newRow("truncation: listed down, (5, 1)") << listedDown << QPoint(5, 1) << false;

    QTest::newRow("no corners") << QList<QPoint>() << QPoint(0, 0) << false;
    QTest::newRow("one corner, on it") << QList<QPoint>{{5, 5}} << QPoint(5, 5) << false;
    // Two corners make an edge there and one back: both cross each row at the same place.
    QTest::newRow("two corners, on the segment") << QList<QPoint>{{0, 0}, {0, 10}} << QPoint(0, 5) << true;
    QTest::newRow("two corners, beside it") << QList<QPoint>{{0, 0}, {0, 10}} << QPoint(1, 5) << false;

    // The product of a wide, tall edge leaves 16 bits: row 20000 of this
    // triangle crosses its slanted edge at 20000.
    const QList<QPoint> large{{0, 0}, {30000, 30000}, {0, 30000}};
    QTest::newRow("large triangle: before the crossing") << large << QPoint(19999, 20000) << true;
    QTest::newRow("large triangle: on the crossing") << large << QPoint(20000, 20000) << true;
    QTest::newRow("large triangle: after the crossing") << large << QPoint(20001, 20000) << false;
    const QList<QPoint> extreme{{-32768, -32768}, {32767, 32767}, {-32768, 32767}};
    QTest::newRow("extreme triangle: inside") << extreme << QPoint(0, 1) << true;
    QTest::newRow("extreme triangle: outside") << extreme << QPoint(2, 1) << false;

    // More than 20 crossings on a row.
    QTest::newRow("comb: first tooth") << comb() << QPoint(1, 2) << true;
    QTest::newRow("comb: first gap") << comb() << QPoint(3, 2) << false;
    QTest::newRow("comb: last tooth") << comb() << QPoint(45, 2) << true;
    QTest::newRow("comb: right of the last tooth") << comb() << QPoint(47, 2) << false;
    QTest::newRow("comb: base under a gap") << comb() << QPoint(47, 7) << true;
}

void TestVorm::opVorm()
{
    QFETCH(QList<QPoint>, corners);
    QFETCH(QPoint, point);
    QFETCH(bool, inside);

    clsVorm shape;
    load(shape, corners);
    QCOMPARE(shape.OpVorm(qint16(point.x()), qint16(point.y())), inside);
}

void TestVorm::frameOffsets()
{
    clsVorm::setFrameProvider([] { return QPoint(4, 23); });
    clsVorm shape;
    QCOMPARE(shape.frameX(), 4);
    QCOMPARE(shape.frameY(), 23);
    load(shape, Square);

    // Stored in window coordinates, tested in client coordinates.
    QCOMPARE(shape.points().at(0), (ShapePoint{14, 33}));
    QCOMPARE(shape.points().at(2), (ShapePoint{24, 43}));
    QVERIFY(shape.OpVorm(10, 10));
    QVERIFY(shape.OpVorm(20, 15));
    QVERIFY(!shape.OpVorm(21, 15));
    QVERIFY(!shape.OpVorm(15, 20));
    QVERIFY(!shape.OpVorm(19, 38)); // inside only if the offsets were not taken off

    // The region is in window coordinates.
    const QRegion region = shape.CreatePolygonRegion(clsVorm::FillAlternate);
    QVERIFY(region.contains(QPoint(15, 34)));
    QVERIFY(!region.contains(QPoint(11, 11)));
    QCOMPARE(region.boundingRect().topLeft(), QPoint(14, 33));

    // Offsets are measured once, when the shape is made.
    clsVorm::setFrameProvider([] { return QPoint(100, 100); });
    load(shape, Square);
    QCOMPARE(shape.points().at(0), (ShapePoint{14, 33}));
}

void TestVorm::region_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<bool>("centreInside");

    QTest::newRow("even-odd") << int(clsVorm::FillAlternate) << false;
    QTest::newRow("winding") << int(clsVorm::FillWinding) << true;
}

void TestVorm::region()
{
    QFETCH(int, fillMode);
    QFETCH(bool, centreInside);

    // A five-pointed star drawn in one stroke overlaps itself around its centre.
    clsVorm star;
    load(star, {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
    const QRegion region = star.CreatePolygonRegion(fillMode);
    QVERIFY(region.contains(QPoint(50, 10)));  // top point
    QVERIFY(region.contains(QPoint(10, 37)));  // left point
    QVERIFY(region.contains(QPoint(24, 86)));  // bottom-left point
    QVERIFY(!region.contains(QPoint(50, 85))); // between the two bottom points
    QVERIFY(!region.contains(QPoint(5, 5)));
    QCOMPARE(region.contains(QPoint(50, 50)), centreInside);
    QCOMPARE(star.OpVorm(50, 50), false); // the point test is even-odd whatever the region
}

void TestVorm::regionTooFewCorners_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("count 0") << QByteArray("2DPOLY\r\n 0\r\n");
    QTest::newRow("negative count") << QByteArray("2DPOLY\r\n-3\r\n 1\r\n 1\r\n 9\r\n 1\r\n 9\r\n 9\r\n");
    QTest::newRow("one corner") << QByteArray("2DPOLY\r\n 1\r\n 5\r\n 5\r\n");
    QTest::newRow("two corners") << QByteArray("2DPOLY\r\n 2\r\n 0\r\n 0\r\n 10\r\n 10\r\n");
}

void TestVorm::regionTooFewCorners()
{
    QFETCH(QByteArray, bytes);

    clsVorm shape;
    QVERIFY(shape.CreatePolygonRegion(clsVorm::FillAlternate).isEmpty()); // a new shape has no corners
    const QString path = m_dir.filePath(QStringLiteral("few.dat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    shape.Laad(path);
    QVERIFY(shape.CreatePolygonRegion(clsVorm::FillAlternate).isEmpty());
    QVERIFY(shape.CreatePolygonRegion(clsVorm::FillWinding).isEmpty());
}

void TestVorm::regionMatchesQtPolygonRegion_data()
{
    QTest::addColumn<int>("maxCorners");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("rounds");

    QTest::newRow("few corners, small") << 5 << 12 << 400;
    QTest::newRow("many corners, small") << 30 << 16 << 400;
    QTest::newRow("few corners, wide") << 6 << 400 << 100;
    QTest::newRow("many corners, wide") << 101 << 300 << 40;
}

void TestVorm::regionMatchesQtPolygonRegion()
{
    QFETCH(int, maxCorners);
    QFETCH(int, span);
    QFETCH(int, rounds);

    // Random polygons, self-crossing ones included, for both fill rules: the
    // window mask must be exactly the region QRegion makes of the polygon.
    QRandomGenerator random(20240611u + quint32(maxCorners * 1000 + span));
    for (int round = 0; round < rounds; ++round) {
        const int count = 3 + int(random.bounded(maxCorners - 2));
        std::vector<ShapePoint> corners(static_cast<size_t>(count));
        QPolygon polygon;
        for (ShapePoint &p : corners) {
            p.X = int(random.bounded(2 * span + 1)) - span;
            // Some rows shared by several corners, some edges flat.
            p.Y = random.bounded(4) == 0 ? corners.front().Y : int(random.bounded(2 * span + 1)) - span;
            polygon << QPoint(p.X, p.Y);
        }
        for (const bool winding : {false, true}) {
            const QRegion expected(polygon, winding ? Qt::WindingFill : Qt::OddEvenFill);
            const QRegion actual = PolygonRegion::make(corners.data(), count, winding);
            if (pixelRows(actual) != pixelRows(expected))
                qWarning() << "polygon" << polygon << "winding" << winding;
            QCOMPARE(pixelRows(actual), pixelRows(expected));
        }
    }
}

void TestVorm::tallRegionDoesNotHang()
{
    // A zigzag 65,535 rows tall crossing itself on every row: QRegion's own
    // polygon constructor takes hours over it. The bound only catches a hang,
    // with room for slow sanitizer builds.
    QList<QPoint> corners;
    for (int i = 0; i < 50; ++i)
        corners << QPoint(i * 600 - 15000, i % 2 ? 32767 : -32768);
    corners << QPoint(32767, 0);
    clsVorm shape;
    load(shape, corners);

    QElapsedTimer timer;
    timer.start();
    const QRegion region = shape.CreatePolygonRegion(clsVorm::FillAlternate);
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed()) + " ms"));
    QVERIFY(region.rectCount() > 65000);
    // Rows -32767 to 32766: the top corners give only empty spans, the bottom
    // row of an edge is never drawn.
    QCOMPARE(region.boundingRect().top(), -32767);
    QCOMPARE(region.boundingRect().bottom(), 32766);
    QVERIFY(region.contains(QPoint(-14999, -32700)));
    QVERIFY(!region.contains(QPoint(-14000, -32700)));
}

QTEST_GUILESS_MAIN(TestVorm)
#include "tst_vorm.moc"
