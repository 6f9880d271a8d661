// One tick of dragging the note: following the pointer and holding the window on the screen.
#include "note/DragStep.h"

#include <QPoint>
#include <QTest>

namespace {

// A 1024 x 768 pixel screen at 15 twips per pixel; a 320 x 200 pixel window.
constexpr double W = 320 * 15;
constexpr double H = 200 * 15;
// Screen size in twips as integers, 15360 by 11520; the window constants are doubles, 4800 by 3000
// twips.
constexpr qint32 SW = 1024 * 15;
constexpr qint32 SH = 768 * 15;

} // namespace

// Each data row gives a window, the pointer and its reference point in pixels, and the left, top
// and reference that one step must return; each row stands alone.
class TestDragStep : public QObject
{
    Q_OBJECT

private slots:
    void step_data();
    void step();
};

void TestDragStep::step_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<bool>("normal");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<QPoint>("reference");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<double>("newLeft");
    QTest::addColumn<double>("newTop");
    QTest::addColumn<QPoint>("newReference");

    // The pointer's previous position in pixels; in the dragging rows the cursor's offset from it,
    // times the scale, is the window's move.
    const QPoint ref(500, 400);

    // 10 px right and 5 px up at 15 twips per pixel are +150 and -75 twips, so 1500 becomes 1650
    // and 1425.
    QTest::newRow("moves by the pointer's movement") << 1500.0 << 1500.0 << W << H << 15.0 << true << true << ref
                                                     << QPoint(510, 395) << 1650.0 << 1425.0 << QPoint(510, 395);
    QTest::newRow("pointer still") << 1500.0 << 1500.0 << W << H << 15.0 << true << true << ref << ref << 1500.0
                                   << 1500.0 << ref;
    // 300 - 50 * 15 = -450 is held at 0, yet the reference still becomes the cursor, so the
    // overshoot is not remembered.
    QTest::newRow("left limit is 0, reference taken all the same")
        << 300.0 << 1500.0 << W << H << 15.0 << true << true << ref << QPoint(450, 400) << 0.0 << 1500.0
        << QPoint(450, 400);
    QTest::newRow("pulled further left stays at 0") << 0.0 << 1500.0 << W << H << 15.0 << true << true << ref
                                                    << QPoint(490, 400) << 0.0 << 1500.0 << QPoint(490, 400);
    // From the left limit, 5 px right gives 75 twips straight away.
    QTest::newRow("back to the right moves at once") << 0.0 << 1500.0 << W << H << 15.0 << true << true << ref
                                                     << QPoint(505, 400) << 75.0 << 1500.0 << QPoint(505, 400);
    QTest::newRow("top limit is the screen's top") << 1500.0 << 1500.0 << W << H << 15.0 << true << true << ref
                                                   << QPoint(500, 300) << 1500.0 << 0.0 << QPoint(500, 300);
    // 99 px up is 1485 twips, leaving the top at 15.
    QTest::newRow("top may lie just inside the limit") << 1500.0 << 1500.0 << W << H << 15.0 << true << true << ref
                                                       << QPoint(500, 301) << 1500.0 << 15.0 << QPoint(500, 301);
    // 10530 plus 150 twips passes SW - W = 10560, so the left is held there.
    QTest::newRow("right limit") << SW - W - 30 << 1500.0 << W << H << 15.0 << true << true << ref << QPoint(510, 400)
                                 << SW - W << 1500.0 << QPoint(510, 400);
    QTest::newRow("bottom limit") << 1500.0 << SH - H << W << H << 15.0 << true << true << ref << QPoint(500, 405)
                                  << 1500.0 << SH - H << QPoint(500, 405);
    // No left fits both limits for a window wider and taller than the screen; the results -4640
    // and -3480 show the right and bottom limits are applied last.
    QTest::newRow("larger than the screen: right and bottom win")
        << 0.0 << 0.0 << 20000.0 << 15000.0 << 15.0 << true << true << ref << QPoint(400, 300) << SW - 20000.0
        << SH - 15000.0 << QPoint(400, 300);
    // Without dragging the cursor is ignored and the reference kept, but the same screen limits
    // still apply.
    QTest::newRow("larger than the screen, not dragging")
        << 0.0 << 0.0 << 20000.0 << 15000.0 << 15.0 << true << false << ref << QPoint(400, 300) << SW - 20000.0
        << SH - 15000.0 << ref;
    // At 12.5 twips per pixel one pixel is 12.5 twips; 1012.5 comes out as 1012, the even
    // neighbour.
    QTest::newRow("half a twip rounds to even, down") << 1000.0 << 1000.0 << W << H << 12.5 << true << true << ref
                                                      << QPoint(501, 401) << 1012.0 << 1012.0 << QPoint(501, 401);
    // Three pixels are 37.5 twips; 1037.5 comes out as the even 1038.
    QTest::newRow("half a twip rounds to even, up") << 1000.0 << 1000.0 << W << H << 12.5 << true << true << ref
                                                    << QPoint(503, 403) << 1038.0 << 1038.0 << QPoint(503, 403);
    // -100 and -1000 are only pulled back onto the screen; the cursor's offset of 100 px plays no
    // part.
    QTest::newRow("not dragging: only the place check")
        << -100.0 << -1000.0 << W << H << 15.0 << true << false << ref << QPoint(600, 600) << 0.0 << 0.0 << ref;
    QTest::newRow("not dragging, on the screen: nothing moves")
        << 1500.0 << 1500.0 << W << H << 15.0 << true << false << ref << QPoint(600, 600) << 1500.0 << 1500.0 << ref;
    QTest::newRow("not dragging, past the bottom-right")
        << SW - W + 10 << SH - H + 10 << W << H << 15.0 << true << false << ref << ref << SW - W << SH - H << ref;
    // With normal false even an off-screen place and the reference stay as given, though dragging
    // is true.
    QTest::newRow("not normal: nothing") << -100.0 << -1000.0 << W << H << 15.0 << false << true << ref
                                         << QPoint(600, 600) << -100.0 << -1000.0 << ref;
}

void TestDragStep::step()
{
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, twipsPerPixel);
    QFETCH(bool, normal);
    QFETCH(bool, dragging);
    QFETCH(QPoint, reference);
    QFETCH(QPoint, cursor);
    QFETCH(double, newLeft);
    QFETCH(double, newTop);
    QFETCH(QPoint, newReference);

    const DragStep::Window window{left, top, width, height};
    // twipsPerPixel fills both of the screen's last two fields, so each row uses one scale in both
    // of them.
    const DragStep::Screen screen{SW, SH, twipsPerPixel, twipsPerPixel};
    const DragStep::Result r = DragStep::step(window, screen, normal, dragging, cursor, reference);
    QCOMPARE(r.left, newLeft);
    QCOMPARE(r.top, newTop);
    QCOMPARE(r.reference, newReference);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDragStep)
#include "tst_dragstep.moc"
