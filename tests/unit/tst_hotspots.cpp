// The hot-spot set following the pointer.
#include "shapes/clsHotSpots.h"

#include <QList>
#include <QPoint>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace {

// square_a: (10,10)-(20,20); square_b: (21,10)-(30,20), right beside it;
// cover: (0,0)-(40,30), over both.
QString fixture(const QString &name)
{
    // NOTAVO_TEST_DATA_DIR must be a string literal, joined with "/shapes/" at compile time.
    return QStringLiteral(NOTAVO_TEST_DATA_DIR "/shapes/") + name;
}

} // namespace

// Each row adds hot spots from shape files, walks the pointer along a path and checks the names
// the Change signal reports, in order.
class TestHotSpots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pointerPath_data();
    void pointerPath();
    void checkOpLeavesLastName();

private:
    // Counts messages sent to clsVorm's error reporter over the whole run, so each row's check of
    // it covers every row run so far.
    int m_reported = 0;
};

void TestHotSpots::initTestCase()
{
    // The lambda captures this, so cleanupTestCase removes it before the test object goes away.
    clsVorm::setErrorReporter([this](const QString &) { ++m_reported; });
}

void TestHotSpots::cleanupTestCase()
{
    clsVorm::setErrorReporter(nullptr);
}

void TestHotSpots::pointerPath_data()
{
    // Each entry is split at its first colon into the file and the name, which may be empty.
    QTest::addColumn<QStringList>("spots"); // "file:name", in the order added
    QTest::addColumn<QList<QPoint>>("path");
    QTest::addColumn<QStringList>("changes");

    const QStringList ab{"square_a.dat:A", "square_b.dat:B"};
    const QPoint outside(50, 50);
    const QPoint inA(15, 15);
    const QPoint inB(25, 15);

    QTest::newRow("no hot spots") << QStringList() << QList<QPoint>{inA, outside, QPoint(0, 0)} << QStringList();
    // Starting outside and staying outside raises nothing, so a fresh set begins with no hot spot.
    QTest::newRow("starts outside") << ab << QList<QPoint>{outside, QPoint(5, 5)} << QStringList();
    QTest::newRow("enter A") << ab << QList<QPoint>{outside, inA} << QStringList{"A"};
    // Corners (10,10) and (20,19) are still inside A, and moving within A reports nothing more.
    QTest::newRow("move inside A") << ab << QList<QPoint>{inA, QPoint(11, 11), QPoint(20, 19), QPoint(10, 10)}
                                   << QStringList{"A"};
    QTest::newRow("A straight to B") << ab << QList<QPoint>{inA, inB} << QStringList{"A", "B"};
    // (20,15) lies on A's right edge and (21,15) on B's left edge, so edges count as inside.
    QTest::newRow("across the shared border")
        << ab << QList<QPoint>{QPoint(20, 15), QPoint(21, 15)} << QStringList{"A", "B"};
    // Leaving reports an empty name, once, however far the pointer goes.
    QTest::newRow("leave all") << ab << QList<QPoint>{inA, outside, QPoint(60, 60)} << QStringList{"A", ""};
    QTest::newRow("leave and come back") << ab << QList<QPoint>{inB, outside, inB} << QStringList{"B", "", "B"};
    // Cover spans both squares; at (15,15) A wins as the first added, and at (25,15) only Cover
    // holds the point.
    QTest::newRow("overlap: first added wins") << QStringList{"square_a.dat:A", "cover.dat:Cover"}
                                               << QList<QPoint>{inA, inB, inA} << QStringList{"A", "Cover", "A"};
    // Cover, added first, holds both points, so the move raises nothing after the first Change.
    QTest::newRow("overlap: cover added first")
        << QStringList{"cover.dat:Cover", "square_a.dat:A"} << QList<QPoint>{inA, inB} << QStringList{"Cover"};
    // Change follows the name: two spots sharing a name report only once.
    QTest::newRow("same name side by side")
        << QStringList{"square_a.dat:X", "square_b.dat:X"} << QList<QPoint>{inA, inB, inA} << QStringList{"X"};
    // Names are compared with case.
    QTest::newRow("names differing in case")
        << QStringList{"square_a.dat:Go", "square_b.dat:go"} << QList<QPoint>{inA, inB} << QStringList{"Go", "go"};
    // The unnamed square acts as no hot spot: entering it reports nothing, and going back to it
    // from B reports "".
    QTest::newRow("empty name is no hot spot")
        << QStringList{"square_a.dat:", "square_b.dat:B"} << QList<QPoint>{inA, inB, inA} << QStringList{"B", ""};
    // The missing file adds a spot that matches nowhere and, by the check at the end, raises no
    // error report.
    QTest::newRow("missing file never matches") << QStringList{"missing.dat:M", "square_a.dat:A"}
                                                << QList<QPoint>{QPoint(0, 0), inA, outside} << QStringList{"A", ""};
}

void TestHotSpots::pointerPath()
{
    QFETCH(QStringList, spots);
    QFETCH(QList<QPoint>, path);
    QFETCH(QStringList, changes);

    clsHotSpots hotspots;
    for (const QString &spot : spots) {
        const int colon = spot.indexOf(':');
        hotspots.Add(fixture(spot.left(colon)), spot.mid(colon + 1));
    }
    // The missing-file and unnamed spots still count.
    QCOMPARE(hotspots.count(), spots.size());

    QSignalSpy spy(&hotspots, &clsHotSpots::Change);
    // Coordinates are passed as qint16.
    for (const QPoint &p : path)
        hotspots.SetCursorAt(qint16(p.x()), qint16(p.y()));

    QStringList seen;
    for (const QList<QVariant> &args : spy)
        seen.append(args.at(0).toString());
    QCOMPARE(seen, changes);
    QCOMPARE(m_reported, 0);
}

void TestHotSpots::checkOpLeavesLastName()
{
    clsHotSpots hotspots;
    hotspots.Add(fixture(QStringLiteral("square_a.dat")), QStringLiteral("A"));
    QSignalSpy spy(&hotspots, &clsHotSpots::Change);

    // CheckOp answers which name lies at a point without raising Change.
    QCOMPARE(hotspots.CheckOp(15, 15), QStringLiteral("A"));
    QCOMPARE(hotspots.CheckOp(50, 50), QString());
    QCOMPARE(spy.count(), 0);

    // CheckOp announced nothing, so entering A still raises Change.
    hotspots.SetCursorAt(15, 15);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("A"));
    // CheckOp outside after entering A does not reset what SetCursorAt remembers, so the next
    // point inside A raises nothing.
    QCOMPARE(hotspots.CheckOp(50, 50), QString());
    hotspots.SetCursorAt(16, 16);
    QCOMPARE(spy.count(), 1);
}

QTEST_GUILESS_MAIN(TestHotSpots)
#include "tst_hotspots.moc"
