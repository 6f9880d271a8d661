// The note at every size: outline, pictures, painted buttons, drag limits
// and the ways a user changes the size. Run at device pixel ratio 1 and,
// with QT_SCALE_FACTOR=2, at 2.
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "assets/Assets.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "settings/NoteSize.h"
#include "settings/SettingsStore.h"
#include "shapes/ShapeFile.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPolygon>
#include <QScreen>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <optional>

namespace {

// Picture rows above the window at the natural size.
constexpr int RowsAbove = 30;

// Each edge is scaled and rounded on its own, so the width is the difference of two rounded edges,
// not a rounded width. Then everything shifts up by the rounded rows above. At 125% the move
// spot's left edge is round(9×1.25)=11, and its top is round(160×1.25)=200 minus round(37.5)=38,
// which is 162.
QRect sizedRect(QRect onPicture, int percent)
{
    const double s = percent / 100.0;
    const int left = qRound(onPicture.x() * s), top = qRound(onPicture.y() * s);
    const int right = qRound((onPicture.x() + onPicture.width()) * s);
    const int bottom = qRound((onPicture.y() + onPicture.height()) * s);
    return QRect(left, top, right - left, bottom - top).translated(0, -qRound(RowsAbove * s));
}

// The outline from its shape file, at that size, in the window.
QRegion expectedOutline(int percent)
{
    // Reads the outline corners from menuskin.dat in the data folder.
    const ShapeFile::ReadResult read = ShapeFile::read(QStringLiteral(NOTAVO_DATA_DIR "/menuskin.dat"), 101);
    QPolygon polygon;
    const double s = percent / 100.0;
    // Corners use std::lround and the same rounded RowsAbove shift as sizedRect, so the outline
    // and the spot boxes line up at every size.
    for (const ShapePoint &c : read.corners)
        polygon << QPoint(int(std::lround(c.X * s)), int(std::lround(c.Y * s)) - qRound(RowsAbove * s));
    return QRegion(polygon, Qt::OddEvenFill);
}

// A hover target on the note: its name labels test rows, place is the picture's top-left in
// natural-size picture coordinates (before the RowsAbove shift), and sound is the one file
// expected when the pointer enters it.
struct Spot
{
    const char *name;
    const char *picture; // lit, at place on the note picture
    QPoint place;
    const char *sound;
};

// The order here matches the accessible names used in
// screenReadersFindTheButtonsAtTheirScaledPlaces.
const Spot Spots[] = {
    {"minbutton", "minmover.png", {257, 44}, "xOpen.wav"},
    {"helpbutton", "maxmover.png", {275, 52}, "xSelect1.wav"},
    {"closebutton", "closemover.png", {296, 72}, "xSelect2.wav"},
    {"movebutton", "movemover.png", {9, 160}, "wave(kort).wav"},
};

// Delivers a buttonless move straight to the widget, so hover handling runs without moving the
// real pointer.
void sendMove(QWidget *w, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// One row per value of NoteSize::steps(), named like "125 %".
void addSizeRows()
{
    QTest::addColumn<int>("percent");
    for (int percent : NoteSize::steps())
        QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(percent))) << percent;
}

} // namespace

class TestNoteSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR));
        // The run on a sharp screen must really be on one.
        const QByteArray dpr = qgetenv("NOTAVO_TEST_DPR");
        // With NOTAVO_TEST_DPR unset the ratio must be 1. A run meant for ratio 2 fails here at
        // once if the scaling did not take effect, instead of passing at ratio 1.
        QCOMPARE(qApp->devicePixelRatio(), dpr.isEmpty() ? 1.0 : dpr.toDouble());
    }

    void init() { QVERIFY(m_store.emplace().isValid()); }

    void cleanup() { m_store.reset(); }

    void outlineIsExactAtEverySize_data() { addSizeRows(); }

    // The mask, and the pixels the window shows, are the outline's corners
    // scaled: nothing shows outside it, everything inside.
    void outlineIsExactAtEverySize()
    {
        QFETCH(int, percent);
        frmMain note;
        showAt(note, percent);
        const double s = percent / 100.0;
        // Width is round(320·s) and height is round(200·s) minus round(30·s). At 125% that is 400
        // by 250−38=212.
        QCOMPARE(note.size(), QSize(qRound(320 * s), qRound(200 * s) - qRound(RowsAbove * s)));
        const QRegion outline = expectedOutline(percent);
        QCOMPARE(note.mask(), outline);

        const QImage shot = note.grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        QCOMPARE(shot.size(), (QSizeF(note.size()) * dpr).toSize());
        int wrong = 0;
        // A pixel is wrong when its being non-transparent disagrees with the outline containing
        // it. At ratio 2, int(x / dpr) maps each 2×2 block of device pixels to one logical point.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if ((qAlpha(shot.pixel(x, y)) != 0) != outline.contains(QPoint(int(x / dpr), int(y / dpr))))
                    ++wrong;
        QCOMPARE(wrong, 0);
    }

    void picturesAreTheNaturalNoteScaled_data() { addSizeRows(); }

    // The paper and its drawing look like the natural note made larger or
    // smaller; only anti-aliasing differs (the text and controls are left out).
    void picturesAreTheNaturalNoteScaled()
    {
        QFETCH(int, percent);
        frmMain natural;
        showAt(natural, 100);
        frmMain sized;
        showAt(sized, percent);
        const QImage big = sized.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage small = natural.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const qreal dpr = big.devicePixelRatio();
        const double s = percent / 100.0;
        // The natural note is smoothly resized to the sized grab's pixel size, which is the
        // picture the sized note should roughly match.
        const QImage expected = small.scaled(big.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        // Every visible direct child, widened by 3 pixels on each side, is left out of the
        // comparison.
        QRegion controls;
        for (QWidget *child : sized.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                controls += child->geometry().adjusted(-3, -3, 3, 3);
        // Away from the outline's edge, where the pictures were cut differently.
        const QRegion inside = sized.mask().translated(0, 0) - controls;
        // At 150% the margin is ceil(3)+1=4. A sample counts only if the points 4 pixels up-left
        // and down-right are also inside, which keeps samples away from the cut edge.
        const int margin = qCeil(2 * s) + 1;
        qint64 total = 0, count = 0, far = 0;
        // Every second pixel in each direction is sampled, a quarter of the image.
        for (int y = 0; y < big.height(); y += 2)
            for (int x = 0; x < big.width(); x += 2) {
                const QPoint logical(int(x / dpr), int(y / dpr));
                if (!inside.contains(logical) || !inside.contains(logical + QPoint(margin, margin)) ||
                    !inside.contains(logical - QPoint(margin, margin)))
                    continue;
                const QRgb a = big.pixel(x, y), b = expected.pixel(x, y);
                // The largest single-channel difference; alpha is not compared.
                const int d =
                    qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
                total += d;
                ++count;
                if (d > 64)
                    ++far;
            }
        // At least 1000 samples are required. The mean difference must stay below 4, and fewer
        // than 1% of samples may differ by more than 64.
        QVERIFY(count > 1000);
        const double mean = double(total) / count;
        QVERIFY2(mean < 4.0, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
        QVERIFY2(far * 100 < count, qPrintable(QStringLiteral("%1 of %2 pixels far off").arg(far).arg(count)));
    }

    void eachSpotLightsAtItsScaledPlace_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("spot");
        for (int percent : NoteSize::steps())
            for (int i = 0; i < int(std::size(Spots)); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1 % %2").arg(percent).arg(Spots[i].name))) << percent << i;
    }

    void eachSpotLightsAtItsScaledPlace()
    {
        QFETCH(int, percent);
        QFETCH(int, spot);
        const Spot &s = Spots[spot];
        RecordingSoundPlayer sounds;
        frmMain note;
        showAt(note, percent);
        // The unlit grab is taken before the move, so any pixel that differs afterwards comes from
        // the highlight.
        const QImage bare = note.grab().toImage();
        const QRect box = sizedRect(QRect(s.place, Assets::pixmap(QLatin1String(s.picture)).size()), percent);
        sendMove(&note, box.center());
        // Entering the spot plays its own sound and no other.
        QCOMPARE(sounds.played, QStringList{QLatin1String(s.sound)});
        const QImage lit = note.grab().toImage();
        const qreal dpr = lit.devicePixelRatio();
        // The highlight changes pixels in the scaled box, and none outside it.
        bool changedInside = false;
        int changedOutside = 0;
        for (int y = 0; y < lit.height(); ++y)
            for (int x = 0; x < lit.width(); ++x)
                if (lit.pixel(x, y) != bare.pixel(x, y)) {
                    // The box is widened by 1 pixel to allow for rounding at the scaled edges.
                    if (box.adjusted(-1, -1, 1, 1).contains(QPoint(int(x / dpr), int(y / dpr))))
                        changedInside = true;
                    else
                        ++changedOutside;
                }
        QVERIFY(changedInside);
        QCOMPARE(changedOutside, 0);
    }

    void screenReadersFindTheButtonsAtTheirScaledPlaces_data() { addSizeRows(); }

    void screenReadersFindTheButtonsAtTheirScaledPlaces()
    {
        QFETCH(int, percent);
        frmMain note;
        showAt(note, percent);
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&note);
        QVERIFY(window);
        // Buttons are collected by accessible name from the window's children whose role is
        // Button.
        QMap<QString, QAccessibleInterface *> buttons;
        for (int i = 0; i < window->childCount(); ++i)
            if (QAccessibleInterface *child = window->child(i); child && child->role() == QAccessible::Button)
                buttons.insert(child->text(QAccessible::Name), child);
        const char *const names[] = {"Minimise", "Help", "Close", "Move"};
        for (int i = 0; i < int(std::size(Spots)); ++i) {
            QAccessibleInterface *button = buttons.value(QLatin1String(names[i]));
            QVERIFY2(button, names[i]);
            const QRect lit =
                sizedRect(QRect(Spots[i].place, Assets::pixmap(QLatin1String(Spots[i].picture)).size()), percent);
            const QRect highlight(note.mapToGlobal(lit.topLeft()), lit.size());
            const QRect onScreen = button->rect();
            // The reported rectangle must lie within the scaled highlight widened by 1 and contain
            // its centre. childAt at that centre must return the same interface.
            QVERIFY2(highlight.adjusted(-1, -1, 1, 1).contains(onScreen), names[i]);
            QVERIFY2(onScreen.contains(highlight.center()), names[i]);
            QCOMPARE(window->childAt(onScreen.center().x(), onScreen.center().y()), button);
        }
    }

    void dragStopsAtTheScaledLimits_data() { addSizeRows(); }

    void dragStopsAtTheScaledLimits()
    {
        QFETCH(int, percent);
        frmMain note;
        showAt(note, percent);
        const QRect screen = note.screen()->geometry();
        auto *grip = NoteControls(note).labMessageCount;
        // The press is at the centre of labMessageCount, mapped into the note, where the drag
        // starts.
        const QPoint at = grip->mapTo(&note, grip->rect().center());
        QCursor::setPos(note.mapToGlobal(at));
        QTest::mousePress(note.windowHandle(), Qt::LeftButton, {}, at);
        QCursor::setPos(QCursor::pos() + QPoint(-2000, 2000));
        QVERIFY(note.width() <= screen.width() && note.height() <= screen.height());
        // After moving 2000 pixels left and down, the note must stop with its bottom-left corner
        // on the screen's bottom-left corner, within 3 seconds. The move 4000 right and up must
        // likewise stop at the top-right corner.
        QTRY_COMPARE_WITH_TIMEOUT(note.frameGeometry().bottomLeft(), QPoint(screen.left(), screen.bottom()), 3000);
        QCursor::setPos(QCursor::pos() + QPoint(4000, -4000));
        QTRY_COMPARE_WITH_TIMEOUT(note.frameGeometry().topRight(), QPoint(screen.right(), screen.top()), 3000);
        QTest::mouseRelease(note.windowHandle(), Qt::LeftButton, {}, at);
    }

    // Ctrl+plus, Ctrl+minus and Ctrl+0 step through the sizes, keep the
    // top-right corner where it is, and are not typed keys.
    void keysStepThroughTheSizes()
    {
        frmMain note;
        showAt(note, 100);
        // The note is moved away from its start so the corner check compares against a position it
        // was placed at.
        note.move(note.pos() - QPoint(200, -100));
        const QPoint corner = note.frameGeometry().topRight();
        QWidget *sink = NoteControls(note).Picture1;
        const struct
        {
            int key;
            int size;
        } presses[] = {{Qt::Key_Plus, 125}, {Qt::Key_Equal, 150}, {Qt::Key_Minus, 125}, {Qt::Key_0, 100},
                       {Qt::Key_Minus, 75}, {Qt::Key_Minus, 75},  {Qt::Key_Plus, 100}};
        for (const auto &p : presses) {
            QTest::keyClick(sink, Qt::Key(p.key), Qt::ControlModifier);
            QCOMPARE(note.noteSize(), p.size);
            // At 75% the width is round(240.0)=240.
            QCOMPARE(note.width(), qRound(320 * p.size / 100.0));
            QCOMPARE(note.frameGeometry().topRight(), corner);
        }
        // Only the Ctrl key's own presses were typed, as any key's are.
        QCOMPARE(note.typedKeys(), QString(std::size(presses), QChar(0x11)));
        // Without Ctrl they are typed keys and the size stays.
        QTest::keyClick(sink, Qt::Key_Minus);
        QCOMPARE(note.noteSize(), 100);
        QCOMPARE(note.typedKeys().size(), int(std::size(presses)) + 1);
    }

    void ctrlWheelStepsAndOnlyWithCtrl()
    {
        frmMain note;
        showAt(note, 100);
        const QPoint corner = note.frameGeometry().topRight();
        // Over the message, a control of its own that keeps its mouse events.
        QWidget *over = NoteControls(note).labMessage;
        // Wheel events go straight to labMessage with a vertical angle delta. 120 is one step, and
        // two events of 60 add up to one.
        const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            const QPointF at(20, 20);
            QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &event);
        };
        wheel(120, Qt::ControlModifier);
        QCOMPARE(note.noteSize(), 125);
        wheel(60, Qt::ControlModifier); // half a notch: not yet
        QCOMPARE(note.noteSize(), 125);
        wheel(60, Qt::ControlModifier);
        QCOMPARE(note.noteSize(), 150);
        // Without Ctrl a full notch does nothing, and no step moves the top-right corner.
        wheel(-120, Qt::NoModifier);
        QCOMPARE(note.noteSize(), 150);
        QCOMPARE(note.frameGeometry().topRight(), corner);
    }

    // Kept as text in the settings file and taken at the next start.
    void sizeIsKeptForTheNextStart()
    {
        {
            frmMain note;
            showAt(note, 100);
            // 175 is accepted. 33 is rejected with false and leaves 175 in place.
            QVERIFY(note.setNoteSize(175));
            QVERIFY(!note.setNoteSize(33));
            QCOMPARE(note.noteSize(), 175);
        }
        // sync flushes the store to disk before the file is read as text.
        QVERIFY(SettingsStore::sync());
        QFile file(SettingsStore::fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("[State]") && text.contains("Size=175"), text.constData());
        frmMain again;
        again.Load();
        QCOMPARE(again.noteSize(), 175);
        // 320 × 1.75 = 560, so the reloaded size also sets the width.
        QCOMPARE(again.width(), 560);
    }

private:
    std::optional<TemporaryStore> m_store;
    // Fake seconds handed to each note through setClock. Each showAt advances it, so it keeps
    // growing across the notes of one row.
    double m_now = 1000.0;

    // The order is clock, Load, size, show, wait until exposed. The clock then jumps by
    // SplashSeconds, so the splash hides within the 5-second wait and grabs never include it.
    void showAt(frmMain &note, int percent)
    {
        note.setClock([this] { return m_now; });
        note.Load();
        QVERIFY(note.setNoteSize(percent));
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        m_now += frmMain::SplashSeconds;
        QTRY_VERIFY_WITH_TIMEOUT(!NoteControls(note).picSplash->isVisible(), 5000);
    }
};

QTEST_MAIN(TestNoteSize)
#include "tst_notesize.moc"
