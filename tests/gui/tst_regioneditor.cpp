#include "Recorders.h"
#include "designer/EditorSurface.h"
#include "designer/frmRegionEditor.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Found by QCOMPARE through the type's own namespace.
static char *toString(const ShapePoint &p)
{
    // QTest::toString copies the text into a new buffer that QTest frees after printing, so a
    // failing comparison of ShapePoint{20, 30} shows (20, 30).
    return QTest::toString(QStringLiteral("(%1, %2)").arg(p.X).arg(p.Y));
}

namespace {

// Builds the event at pos in the target's coordinates, with the matching screen position, and
// delivers it synchronously with sendEvent, so its effect is in place when this returns; several
// tests rely on that without ever showing the editor.
void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPointF pos)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A click: a press with the button held, then a release reporting no buttons still down, both at
// the same point.
void press(frmRegionEditor &editor, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(editor.surface, QEvent::MouseButtonPress, button, button, pos);
    sendMouse(editor.surface, QEvent::MouseButtonRelease, button, Qt::NoButton, pos);
}

// A hover move with no button held, the kind that moves the rubber-band corner.
void move(frmRegionEditor &editor, QPointF pos)
{
    sendMouse(editor.surface, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, pos);
}

// A file that cannot be opened yields an empty array, so a failed save and an empty file compare
// alike.
QByteArray contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// True only if the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Declares count corners in the header but writes corners pairs, so the two can disagree; corner i
// is (i, 1000 + i), and shapeBytes(2, 2) gives 2DPOLY, 2, 0, 1000, 1, 1001, each on its own CR LF
// line.
QByteArray shapeBytes(int count, int corners)
{
    QByteArray bytes = "2DPOLY\r\n " + QByteArray::number(count) + "\r\n";
    for (int i = 0; i < corners; ++i)
        bytes += " " + QByteArray::number(i) + "\r\n " + QByteArray::number(1000 + i) + "\r\n";
    return bytes;
}

// The triangle (10, 10), (100, 10), (100, 80), byte for byte as a save of those three clicks must
// write it.
const QByteArray TriangleFile = "2DPOLY\r\n 3\r\n 10\r\n 10\r\n 100\r\n 10\r\n 100\r\n 80\r\n";

} // namespace

// The private helpers script a dialog answer and then trigger the matching menu action.
class TestRegionEditor : public QObject
{
    Q_OBJECT

private slots:
    // Sets the program folder once; the dialogs' start path checked below is expected to be this
    // folder.
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR)); }

    // The new prompter answers yes to any question, and the new temporary folder replaces the last
    // one, which is deleted along with the old pointer.
    void init()
    {
        m_prompter.emplace();
        m_prompter->answerYes = true;
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_dir.setPath(m_tmp->path());
    }

    // Dropping the prompter after each test leaves init to build a clean one.
    void cleanup() { m_prompter.reset(); }

    void windowAtStart()
    {
        frmRegionEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        // With nothing entered the surface is 320 by 201, lies below the menu bar, and the table
        // is empty.
        QCOMPARE(editor.windowTitle(), QStringLiteral("Form2"));
        QCOMPARE(editor.surface->size(), QSize(320, 201));
        QVERIFY(editor.surface->geometry().top() >= editor.menuBar()->geometry().bottom());
        QCOMPARE(editor.PointCount, qint16(0));

        auto *file = editor.findChild<QMenu *>(QStringLiteral("mnuFile"));
        QVERIFY(file);
        QCOMPARE(file->title(), QStringLiteral("File"));
        QStringList texts;
        // The File menu must hold exactly these four actions in this order, each listed as
        // objectName=text.
        for (QAction *action : file->actions())
            texts << action->objectName() + QLatin1Char('=') + action->text();
        QCOMPARE(texts, QStringList({"mnuNew=New", "mnuOpen=Open", "mnuSave=Save", "mnuSaveAs=Save As..."}));
        QVERIFY(!editor.mnuSave->isEnabled());
        // Tracking is on, so the surface gets moves with no button held, which the rubber band
        // needs.
        QVERIFY(editor.surface->hasMouseTracking());

        // Both dialogs start at the program's folder with the "*.*" pattern.
        editor.mnuOpen->trigger();
        editor.mnuSaveAs->trigger();
        // No file is scripted, so neither dialog chooses one; each must have started at the data
        // folder with the pattern appended, and every filter offered must include both (*) and
        // *.dat.
        const QString start = QStringLiteral(NOTAVO_DATA_DIR) + QStringLiteral("/*.*");
        QCOMPARE(m_prompter->openStarts, QStringList{start});
        QCOMPARE(m_prompter->saveStarts, QStringList{start});
        for (const QString &filter : m_prompter->filters) {
            QVERIFY(filter.contains(QStringLiteral("(*)")));
            QVERIFY(filter.contains(QStringLiteral("*.dat")));
        }
    }

    void drawsPolygonWithRubberBandAndSavesPlacedCorners()
    {
        frmRegionEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The surface with no corners, for comparing pixels that must stay untouched.
        const QImage bare = editor.surface->grab().toImage();

        // Three clicks place the triangle's corners.
        press(editor, {10, 10});
        press(editor, {100, 10});
        press(editor, {100, 80});
        // Before the pointer moves on, the picture is what the last press drew:
        // the closed polygon of the placed corners.
        const QImage pressed = editor.surface->grab().toImage();
        // (55, 45) lies on the closing side from (100, 80) back to (10, 10): at x = 55 that side
        // is at y = 10 + 45 × 70 / 90 = 45. (50, 80) stays bare, since no bottom side exists until
        // the pointer moves.
        QCOMPARE(pressed.pixel(55, 45), qRgb(0, 0, 0));
        QCOMPARE(pressed.pixel(5, 5), bare.pixel(5, 5));
        QCOMPARE(pressed.pixel(50, 80), bare.pixel(50, 80));

        // Moving to (10, 80) puts the rubber-band corner there and turns the shape into the
        // rectangle from (10, 10) to (100, 80); the diagonal is gone, so (55, 45) is now among the
        // unchanged pixels.
        move(editor, {10, 80});
        const QImage drawn = editor.surface->grab().toImage();

        // Midpoints, ends and all four corners of every side must be black.
        const QList<QPoint> onLines = {{50, 10}, {11, 10},  {99, 10},  {100, 45}, {100, 11}, {100, 79},
                                       {50, 80}, {99, 80},  {11, 80},  {10, 45},  {10, 11},  {10, 79},
                                       {10, 10}, {100, 10}, {100, 80}, {10, 80}};
        for (const QPoint &p : onLines)
            QVERIFY2(drawn.pixel(p) == qRgb(0, 0, 0), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));

        // Pixels one either side of each side, points past the corners, and far points must keep
        // the bare surface's colour.
        const QList<QPoint> offLines = {{50, 9},   {50, 11},   {99, 45}, {101, 45}, {50, 79}, {50, 81},
                                        {9, 45},   {11, 45},   {55, 45}, {101, 10}, {9, 10},  {10, 81},
                                        {101, 80}, {200, 150}, {0, 0},   {319, 200}};
        for (const QPoint &p : offLines)
            QVERIFY2(drawn.pixel(p) == bare.pixel(p), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));

        // The rubber-band corner is drawn but never saved.
        const QString path = m_dir.filePath(QStringLiteral("triangle.dat"));
        saveFileAs(editor, path);
        QCOMPARE(contents(path), TriangleFile);
        QVERIFY(m_prompter->messages.isEmpty());
        // Four corners were drawn, but the count stays at the three that were placed.
        QCOMPARE(editor.PointCount, qint16(3));
    }

    void newForgetsCornersAndOpenRestoresThem()
    {
        const QString path = m_dir.filePath(QStringLiteral("roundtrip.dat"));
        {
            // This editor builds and saves a four-corner file and is destroyed at the closing
            // brace, so the next one starts from nothing.
            frmRegionEditor editor;
            for (QPointF p : {QPointF(5, 6), QPointF(300, 6), QPointF(300, 199), QPointF(5, 199)})
                press(editor, p);
            saveFileAs(editor, path);
        }

        frmRegionEditor editor;
        press(editor, {50, 50});
        // New empties the table after one click.
        editor.mnuNew->trigger();
        QCOMPARE(editor.PointCount, qint16(0));

        // Open reads the four corners back in order and keeps the path in Filebox.FileName.
        openFile(editor, path);
        QCOMPARE(editor.PointCount, qint16(4));
        const QList<ShapePoint> expected = {{5, 6}, {300, 6}, {300, 199}, {5, 199}};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(editor.Points[i], expected[i]);
        QVERIFY(m_prompter->messages.isEmpty());
        // The next dialog starts at the file just opened.
        QCOMPARE(editor.Filebox.FileName, path);

        // Saved again, it is the same file.
        const QString again = m_dir.filePath(QStringLiteral("again.dat"));
        // Saving what was opened must give identical bytes.
        saveFileAs(editor, again);
        QCOMPARE(contents(again), contents(path));

        // Shown at the next paint.
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Moving onto the last corner puts the rubber band on it, so the drawn shape closes and
        // the midpoint of each side must be black.
        move(editor, {5, 199});
        const QImage drawn = editor.surface->grab().toImage();
        for (const QPoint &p : {QPoint(150, 6), QPoint(300, 100), QPoint(150, 199), QPoint(5, 100)})
            QCOMPARE(drawn.pixel(p), qRgb(0, 0, 0));
    }

    void fileNamedAtStartIsShownAsSaved()
    {
        const QString path = m_dir.filePath(QStringLiteral("start.dat"));
        QVERIFY(writeFile(path, TriangleFile));
        frmRegionEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QImage bare = editor.surface->grab().toImage();

        // openAtStart loads as Open does and draws at once, with no pointer move, so the next grab
        // shows the sides, including (55, 45) on the closing diagonal.
        editor.openAtStart(path);
        QCOMPARE(editor.PointCount, qint16(3));
        QCOMPARE(editor.Filebox.FileName, path);
        // (5, 5) would lie on a line from (0, 0) to the first corner (10, 10), and (50, 40) on one
        // from (0, 0) to the last corner (100, 80), so both stay bare only if nothing is drawn to
        // the origin.
        const QImage drawn = editor.surface->grab().toImage();
        for (const QPoint &p : {QPoint(50, 10), QPoint(100, 45), QPoint(55, 45)})
            QCOMPARE(drawn.pixel(p), qRgb(0, 0, 0));
        // No line runs to the window's corner.
        for (const QPoint &p : {QPoint(1, 1), QPoint(5, 5), QPoint(50, 40)})
            QCOMPARE(drawn.pixel(p), bare.pixel(p));
    }

    void otherButtonsPlaceNothing_data()
    {
        // Buttons other than the left one, each sent as a whole click.
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void otherButtonsPlaceNothing()
    {
        QFETCH(Qt::MouseButton, button);
        frmRegionEditor editor;
        // One left click, then a click with the row's button at another point: only the left one
        // is stored, and the saved file holds that single corner.
        press(editor, {20, 30});
        press(editor, {40, 50}, button);
        QCOMPARE(editor.PointCount, qint16(1));
        QCOMPARE(editor.Points[0], (ShapePoint{20, 30}));

        const QString path = m_dir.filePath(QStringLiteral("one.dat"));
        saveFileAs(editor, path);
        QCOMPARE(contents(path), QByteArray("2DPOLY\r\n 1\r\n 20\r\n 30\r\n"));
    }

    void wrongFirstLineIsRefused_data()
    {
        // Each row spoils only the first line: its case, a trailing space, bare LF endings, or a
        // blank line before it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lower case") << QByteArray("2dpoly\r\n 1\r\n 1\r\n 1\r\n");
        QTest::newRow("space after") << QByteArray("2DPOLY \r\n 1\r\n 1\r\n 1\r\n");
        QTest::newRow("LF only") << QByteArray("2DPOLY\n 1\n 1\n 1\n");
        QTest::newRow("empty line") << QByteArray("\r\n2DPOLY\r\n 1\r\n 1\r\n 1\r\n");
    }

    void wrongFirstLineIsRefused()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("wrong.dat"));
        QVERIFY(writeFile(path, bytes));

        frmRegionEditor editor;
        press(editor, {7, 8});
        press(editor, {9, 10});
        // Two corners exist before opening, so the refusal can be seen to keep them.
        openFile(editor, path);

        // Exactly one message, with this text and the application's title, and the table
        // untouched.
        QCOMPARE(m_prompter->messages, QStringList{QStringLiteral("Erroneos file!")});
        QCOMPARE(m_prompter->titles, QStringList{Dialogs::applicationTitle()});
        QCOMPARE(editor.PointCount, qint16(2));
        QCOMPARE(editor.Points[0], (ShapePoint{7, 8}));
        QCOMPARE(editor.Points[1], (ShapePoint{9, 10}));
    }

    // Other failures stop quietly and keep what was read before them.
    void brokenFileKeepsWhatWasRead_data()
    {
        // Rows give the file (a null array meaning no file at all), the PointCount expected after
        // Open, and the first four table entries afterwards.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<ShapePoint>>("corners"); // entries 0..3 afterwards

        const QList<ShapePoint> before = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
        QTest::newRow("missing file") << QByteArray() << 4 << before;
        QTest::newRow("empty count") << QByteArray("2DPOLY\r\n\r\n 9\r\n 9\r\n") << 4 << before;
        // The count 3 is taken before any corner is read; the first corner reads whole, and the
        // second gets X = 70 but keeps its old Y, 4, when the file ends.
        QTest::newRow("ends after an X") << QByteArray("2DPOLY\r\n 3\r\n 50\r\n 60\r\n 70\r\n") << 3
                                         << QList<ShapePoint>{{50, 60}, {70, 4}, {5, 6}, {7, 8}};
        // 1x is not a number, so the first corner keeps its new X, 11, and its old Y, 2, while the
        // count stays the declared 2.
        QTest::newRow("not a number") << QByteArray("2DPOLY\r\n 2\r\n 11\r\n 1x\r\n") << 2
                                      << QList<ShapePoint>{{11, 2}, {3, 4}, {5, 6}, {7, 8}};
        // 32768 is one past the qint16 maximum 32767, so reading stops at the second corner's X:
        // the first corner is (11, 12) and the second stays (3, 4).
        QTest::newRow("out of range") << QByteArray("2DPOLY\r\n 2\r\n 11\r\n 12\r\n 32768\r\n 5\r\n") << 2
                                      << QList<ShapePoint>{{11, 12}, {3, 4}, {5, 6}, {7, 8}};
        // A negative count leaves zero corners, while the table entries keep their values.
        QTest::newRow("negative count") << QByteArray("2DPOLY\r\n-2\r\n") << 0 << before;
    }

    void brokenFileKeepsWhatWasRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QFETCH(QList<ShapePoint>, corners);
        const QString path = m_dir.filePath(QStringLiteral("broken.dat"));
        // QByteArray() is null but the empty-count row's array is not, so only the missing-file
        // row writes no file.
        if (!bytes.isNull())
            QVERIFY(writeFile(path, bytes));

        frmRegionEditor editor;
        for (QPointF p : {QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), QPointF(7, 8)})
            press(editor, p);
        openFile(editor, path);

        QVERIFY(m_prompter->messages.isEmpty());
        QCOMPARE(editor.PointCount, qint16(count));
        for (int i = 0; i < corners.size(); ++i)
            QCOMPARE(editor.Points[i], corners[i]);

        // The next press lands right after the corners held, inside the table.
        press(editor, {90, 91});
        // The click lands at Points[count]: for the ends-after-an-X row at Points[3], making the
        // count 4, and after a negative count at Points[0].
        QCOMPARE(editor.PointCount, qint16(count + 1));
        QCOMPARE(editor.Points[count], (ShapePoint{90, 91}));
    }

    void hundredAndFirstCornerIsRefused()
    {
        frmRegionEditor editor;
        // Corner i is (3i, i mod 7), so the hundredth, i = 99, is (297, 1).
        for (int i = 0; i < 100; ++i)
            press(editor, {double(i * 3), double(i % 7)});
        QCOMPARE(editor.PointCount, qint16(100));

        // The 101st click is ignored: the count stays 100 and entry 99 keeps (297, 1).
        press(editor, {250, 150});
        QCOMPARE(editor.PointCount, qint16(100));
        QCOMPARE(editor.Points[99], (ShapePoint{297, 99 % 7}));

        // The last entry still follows the pointer.
        move(editor, {260, 160});
        // Entry 100, one past the last corner, is the rubber-band slot, so the table has 101
        // entries, and moves still update that slot when the table is full.
        QCOMPARE(editor.Points[100], (ShapePoint{260, 160}));

        const QString path = m_dir.filePath(QStringLiteral("full.dat"));
        saveFileAs(editor, path);
        // The file holds only the 100 placed corners, not the rubber band.
        QByteArray expected = "2DPOLY\r\n 100\r\n";
        for (int i = 0; i < 100; ++i)
            expected += " " + QByteArray::number(i * 3) + "\r\n " + QByteArray::number(i % 7) + "\r\n";
        QCOMPARE(contents(path), expected);
    }

    void cancelDoesNothing()
    {
        const QString old = m_dir.filePath(QStringLiteral("old.dat"));
        QVERIFY(writeFile(old, TriangleFile));

        frmRegionEditor editor;
        // FileName is set to an existing file, so a cancelled dialog can be seen to leave it
        // alone.
        editor.Filebox.FileName = old;
        press(editor, {1, 2});
        // With no file scripted for either dialog, both act as cancelled.
        editor.mnuOpen->trigger();
        editor.mnuSaveAs->trigger();

        // Nothing changed: one corner, the same name, old.dat's bytes, no message and no new file
        // in the folder.
        QCOMPARE(editor.PointCount, qint16(1));
        QCOMPARE(editor.Points[0], (ShapePoint{1, 2}));
        QCOMPARE(editor.Filebox.FileName, old);
        QCOMPARE(contents(old), TriangleFile);
        QVERIFY(m_prompter->messages.isEmpty());
        QCOMPARE(QDir(m_dir.absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("old.dat")});
    }

    void startPatternIsNoFileName()
    {
        // Even where a file of that very name exists, "*.*" is the dialog's pattern.
        const QString pattern = m_dir.filePath(QStringLiteral("*.*"));
        QVERIFY(writeFile(pattern, TriangleFile));
        frmRegionEditor editor;
        press(editor, {1, 2});
        // Choosing the pattern leaves the table as it was and brings no message.
        openFile(editor, pattern);
        QCOMPARE(editor.PointCount, qint16(1));
        QCOMPARE(editor.Points[0], (ShapePoint{1, 2}));
        QVERIFY(m_prompter->messages.isEmpty());
    }

    void overlongShapeReadsWhatFitsAndSaysSo()
    {
        const QString path = m_dir.filePath(QStringLiteral("long.dat"));
        // The header declares 150 corners and 150 follow.
        QVERIFY(writeFile(path, shapeBytes(150, 150)));

        frmRegionEditor editor;
        openFile(editor, path);

        // Only the first 100 are read, corner i being (i, 1000 + i); entry 100, the rubber-band
        // slot, keeps its default value, and one message names both the 150 in the file and the
        // 100 that fit.
        QCOMPARE(editor.PointCount, qint16(100));
        QCOMPARE(editor.Points[0], (ShapePoint{0, 1000}));
        QCOMPARE(editor.Points[99], (ShapePoint{99, 1099}));
        QCOMPARE(editor.Points[100], (ShapePoint{})); // the rubber band, untouched
        QCOMPARE(m_prompter->messages.size(), 1);
        QVERIFY(m_prompter->messages[0].contains(QStringLiteral("150")));
        QVERIFY(m_prompter->messages[0].contains(QStringLiteral("100")));
    }

    void fullShapeOpensWithoutComplaint()
    {
        const QString path = m_dir.filePath(QStringLiteral("hundred.dat"));
        // Exactly 100 corners fit, so reaching the limit brings no message.
        QVERIFY(writeFile(path, shapeBytes(100, 100)));
        frmRegionEditor editor;
        openFile(editor, path);
        QCOMPARE(editor.PointCount, qint16(100));
        QVERIFY(m_prompter->messages.isEmpty());
    }

    void failedSaveKeepsOldFileAndTells_data()
    {
        // Save targets that cannot succeed: an existing folder, a path below a regular file, the
        // dialogs' *.* pattern, and on Unix good.dat itself with a write that fails partway.
        QTest::addColumn<QString>("target");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("below a file") << QStringLiteral("good.dat/new.dat");
        QTest::newRow("the start pattern") << QStringLiteral("*.*");
#ifdef Q_OS_UNIX
        QTest::newRow("write fails midway") << QStringLiteral("good.dat");
#endif
    }

    void failedSaveKeepsOldFileAndTells()
    {
        QFETCH(QString, target);
        const QString good = m_dir.filePath(QStringLiteral("good.dat"));
        QVERIFY(writeFile(good, TriangleFile));
        // good.dat and folder exist for every row, and the checks below require both to survive.
        QVERIFY(QDir(m_dir.absolutePath()).mkpath(QStringLiteral("folder")));

        frmRegionEditor editor;
        // Twenty corners at (i, i) make a file of 13 header bytes, plus 8 bytes for each one-digit
        // corner and 10 for each two-digit one: 193 bytes in all.
        for (int i = 0; i < 20; ++i)
            press(editor, {double(i), double(i)});
        m_prompter->fileToSave = m_dir.filePath(target);

#ifdef Q_OS_UNIX
        // A file size limit below the shape's size makes the write itself fail,
        // even for a user whom permissions do not stop.
        rlimit saved{};
        // Only the write-fails-midway row lowers the limit to 16 bytes, which the 193-byte file
        // passes within its first corner; SIGXFSZ is ignored so that going past the limit makes
        // the write report an error instead of ending the process.
        const bool limitWrites = QTest::currentDataTag() == QByteArray("write fails midway");
        if (limitWrites) {
            std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit small = saved;
            small.rlim_cur = 16;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        editor.mnuSaveAs->trigger();
        // The old limit is restored straight after the save, before any check could return early.
        if (limitWrites)
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
#else
        editor.mnuSaveAs->trigger();
#endif

        // One message naming the target with native separators, and good.dat keeps its triangle,
        // so even the row that targets good.dat must leave it unchanged.
        QCOMPARE(m_prompter->messages.size(), 1);
        QVERIFY(m_prompter->messages[0].contains(QDir::toNativeSeparators(m_dir.filePath(target))));
        QCOMPARE(contents(good), TriangleFile);
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("folder"))).isDir());
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir.absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("folder"), QStringLiteral("good.dat")}));
    }

    void positionsRoundHalfToEven_data()
    {
        // Half-way positions go to the even neighbour: 10.5 to 10, 11.5 to 12, 0.5 to 0, -0.5 to 0
        // and -1.5 to -2, while 2.4999 and 2.5001 round to 2 and 3.
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("halves") << QPointF(10.5, 11.5) << QPoint(10, 12);
        QTest::newRow("zero half") << QPointF(0.5, 1.5) << QPoint(0, 2);
        QTest::newRow("near halves") << QPointF(2.4999, 2.5001) << QPoint(2, 3);
        QTest::newRow("negative half") << QPointF(-0.5, -1.5) << QPoint(0, -2);
    }

    void positionsRoundHalfToEven()
    {
        QFETCH(QPointF, position);
        QFETCH(QPoint, stored);
        frmRegionEditor editor;

        // A move alone writes the rubber-band slot, entry 0 while the table is empty, without
        // counting it; the click then keeps the same rounded point as the first corner.
        move(editor, position);
        QCOMPARE(editor.Points[0], (ShapePoint{stored.x(), stored.y()}));
        QCOMPARE(editor.PointCount, qint16(0));

        press(editor, position);
        QCOMPARE(editor.PointCount, qint16(1));
        QCOMPARE(editor.Points[0], (ShapePoint{stored.x(), stored.y()}));
    }

    void moveWithButtonHeldMovesRubberBand()
    {
        frmRegionEditor editor;
        press(editor, {10, 10});
        // A move that reports the left button held still only moves the rubber band, entry 1 after
        // one corner, and adds no corner.
        sendMouse(editor.surface, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {30, 40});
        QCOMPARE(editor.PointCount, qint16(1));
        QCOMPARE(editor.Points[1], (ShapePoint{30, 40}));
    }

private:
    // Open and Save As from the File menu, the user choosing path.
    void openFile(frmRegionEditor &editor, const QString &path)
    {
        // The answer is set before the trigger, so the dialog that the action opens while trigger
        // runs takes it as the user's choice.
        m_prompter->fileToOpen = path;
        editor.mnuOpen->trigger();
    }
    void saveFileAs(frmRegionEditor &editor, const QString &path)
    {
        m_prompter->fileToSave = path;
        editor.mnuSaveAs->trigger();
    }

    // Empty outside a test; init builds it and cleanup destroys it.
    std::optional<ScriptedPrompter> m_prompter;
    std::unique_ptr<QTemporaryDir> m_tmp; // a fresh folder for every test
    // Points at the current test's temporary folder; every file a test makes is named with
    // filePath here.
    QDir m_dir;
};

// QTEST_MAIN supplies main and runs each private slot as a test.
QTEST_MAIN(TestRegionEditor)
#include "tst_regioneditor.moc"
