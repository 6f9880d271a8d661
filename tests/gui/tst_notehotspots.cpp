// The painted buttons of the note: what lights up as the pointer passes over
// them, what sounds, and what a press on them does.
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "assets/Assets.h"
#include "help/HelpBrowser.h"
#include "help/frmHelp.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {

// A painted button: the picture drawn over it while the pointer is on it, that picture's top-left
// corner in the note picture's coordinates (not the window's), and the sound expected when the
// pointer enters it.
struct Spot
{
    const char *picture;
    QPoint place;
    const char *sound;
};

// Keyed by the names the data rows use; QMap keeps keys sorted, so addSpotRows yields closebutton,
// helpbutton, minbutton, movebutton in that order. A const lookup of an unknown key gives a
// default Spot, not an error.
const QMap<QString, Spot> Spots = {
    {"minbutton", {"minmover.png", {257, 44}, "xOpen.wav"}},
    {"helpbutton", {"maxmover.png", {275, 52}, "xSelect1.wav"}},
    {"closebutton", {"closemover.png", {296, 72}, "xSelect2.wav"}},
    {"movebutton", {"movemover.png", {9, 160}, "wave(kort).wav"}},
};

// The window shows the note picture from its row 30 on, where the sheet begins.
QPoint onWindow(QPoint onPicture)
{
    // For example, movebutton's corner at picture (9, 160) lies at window (9, 130).
    return onPicture - QPoint(0, 30);
}

// On the window, off every spot and control.
const QPoint PlainPaper(120, 130);

// In the window's coordinates.
QPoint centreOf(const QString &spot)
{
    const Spot &s = Spots[spot];
    // The spot is taken to be the whole highlight picture's rectangle; QRect::center rounds down,
    // so a picture 20 wide placed at x 257 spans 257..276 and its centre x is 266.
    return onWindow(QRect(s.place, Assets::pixmap(QLatin1String(s.picture)).size()).center());
}

// Delivers a synthetic mouse event straight to the widget, bypassing the window system and the
// real pointer, so hover handling runs at once and the next grab already shows its effect.
void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
{
    // Only a press reports its button as held; moves and releases report no buttons, so every move
    // sent here is a hover, never a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// One row a painted button, named by its key in Spots.
void addSpotRows()
{
    // Each row's tag and its spot value are the same key, so a failure names the button.
    QTest::addColumn<QString>("spot");
    for (const QString &spot : Spots.keys())
        QTest::newRow(qPrintable(spot)) << spot;
}

// Whether the note shows the picture's pixels in the rectangle at place (on the note picture).
// The window is clear outside the outline, where nothing of it is seen: only
// the pixels it shows count, and there must be some.
bool shows(const QImage &screen, const QImage &picture, QPoint onPicture)
{
    // The rectangle is the highlight picture's size, placed where onWindow puts its corner.
    const QPoint place = onWindow(onPicture);
    int seen = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = screen.pixel(place.x() + x, place.y() + y);
            // Transparent screen pixels lie outside the window's outline and say nothing either
            // way.
            if (qAlpha(pixel) == 0)
                continue;
            // A single visible pixel that differs means the picture is not shown there.
            if (pixel != picture.pixel(x, y))
                return false;
            ++seen;
        }
    // Without at least one compared pixel, a rectangle wholly outside the outline would pass with
    // nothing checked.
    return seen > 0;
}

} // namespace

class TestNoteHotSpots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every note created by the tests loads from this folder unless a test points it
        // elsewhere.
        ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR));
        QVERIFY2(!Assets::pixmap("note.png").isNull(), "the note picture is compiled in");
    }

    // Each test function gets a fresh store, created before it and destroyed in cleanup, so no
    // state carries between tests or data rows.
    void init() { QVERIFY(m_store.emplace().isValid()); }

    void cleanup() { m_store.reset(); }

    void pointerLightsUpEachSpot_data() { addSpotRows(); }

    void pointerLightsUpEachSpot()
    {
        QFETCH(QString, spot);
        RecordingSoundPlayer sounds;
        frmMain note;
        note.Load();
        note.show();
        // Grabbed before any move, as the baseline the later images are compared with.
        const QImage bare = note.grab().toImage();
        const Spot &s = Spots[spot];
        // Converted to the grab's format so that QRgb values of the two images compare pixel for
        // pixel.
        const QImage highlight = Assets::pixmap(QLatin1String(s.picture)).toImage().convertToFormat(bare.format());

        send(&note, QEvent::MouseMove, centreOf(spot));
        QImage lit = note.grab().toImage();
        QVERIFY(shows(lit, highlight, s.place));
        // Checking the bare image as well shows that the highlight appeared because of the move,
        // not before it.
        QVERIFY(!shows(bare, highlight, s.place));
        QCOMPARE(sounds.played, QStringList{QLatin1String(s.sound)});

        // Moving inside the same spot changes nothing and plays nothing more.
        send(&note, QEvent::MouseMove, centreOf(spot) + QPoint(1, 0));
        // A second move one pixel over, still inside the spot, must not replay the sound.
        QCOMPARE(sounds.played.size(), 1);

        // Back onto the plain paper: the bare picture again, without a sound.
        send(&note, QEvent::MouseMove, QPoint(120, 100));
        // The whole image must match, so the highlight is fully erased and nothing else has
        // changed.
        QCOMPARE(note.grab().toImage(), bare);
        QCOMPARE(sounds.played.size(), 1);
    }

    // The pointer goes from one spot straight onto the next with no plain paper between: both
    // sounds play in order, and only the second highlight remains.
    void straightFromOneSpotToAnother()
    {
        RecordingSoundPlayer sounds;
        frmMain note;
        note.Load();
        note.show();
        send(&note, QEvent::MouseMove, centreOf("helpbutton"));
        send(&note, QEvent::MouseMove, centreOf("closebutton"));
        QCOMPARE(sounds.played, QStringList({"xSelect1.wav", "xSelect2.wav"}));
        const QImage lit = note.grab().toImage();
        const auto picture = [&](const char *name) {
            return Assets::pixmap(QLatin1String(name)).toImage().convertToFormat(lit.format());
        };
        QVERIFY(shows(lit, picture("closemover.png"), Spots["closebutton"].place));
        QVERIFY(!shows(lit, picture("maxmover.png"), Spots["helpbutton"].place));
    }

    void movesAreIgnoredWhileDragging()
    {
        RecordingSoundPlayer sounds;
        frmMain note;
        note.Load();
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        // A null child means the press reaches the note itself rather than a label covering it.
        QCOMPARE(note.childAt(PlainPaper), nullptr);
        QCursor::setPos(note.mapToGlobal(PlainPaper));
        QTest::mousePress(note.windowHandle(), Qt::LeftButton, {}, PlainPaper);
        QVERIFY(followsPointer(note));
        send(&note, QEvent::MouseMove, centreOf("helpbutton"));
        // While the drag runs, a hover over a spot neither plays its sound nor, by implication,
        // lights it.
        QVERIFY(sounds.played.isEmpty());
        QTest::mouseRelease(note.windowHandle(), Qt::LeftButton, {}, PlainPaper);
        // Releasing the button stops the timer that moves the note.
        QVERIFY(!NoteControls(note).Timer1->isActive());
        QVERIFY(!followsPointer(note));
    }

    void pressActs_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("drags");
        QTest::addColumn<bool>("opensHelp");

        // Left and middle presses drag from the move spot and from plain paper; on the help spot
        // both open help instead of dragging.
        QTest::newRow("move spot") << centreOf("movebutton") << Qt::LeftButton << true << false;
        QTest::newRow("plain paper") << PlainPaper << Qt::LeftButton << true << false;
        QTest::newRow("middle button on paper") << PlainPaper << Qt::MiddleButton << true << false;
        QTest::newRow("help spot") << centreOf("helpbutton") << Qt::LeftButton << false << true;
        QTest::newRow("help spot, middle button") << centreOf("helpbutton") << Qt::MiddleButton << false << true;
    }

    void pressActs()
    {
        QFETCH(QPoint, where);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, drags);
        QFETCH(bool, opensHelp);
        RecordingSoundPlayer sounds;
        frmMain note;
        note.Load();
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        // The spot must not be covered by a child widget, or the press would go to that widget
        // instead.
        QCOMPARE(note.childAt(where), nullptr);
        QCursor::setPos(note.mapToGlobal(where));
        QTest::mousePress(note.windowHandle(), button, {}, where);
        QCOMPARE(NoteControls(note).Timer1->isActive(), drags);
        frmHelp *help = openHelpWindow();
        QCOMPARE(help != nullptr, opensHelp);
        if (opensHelp) {
            QVERIFY(help->isVisible());
            // Help opens on its index page.
            QVERIFY(help->Octl->source().toLocalFile().endsWith(QLatin1String("help/index.htm")));
            help->close();
        }
        // Checked after help is closed, so a help window taking focus cannot mask a drag that
        // failed to start.
        QCOMPARE(followsPointer(note), drags);
        QTest::mouseRelease(note.windowHandle(), button, {}, where);
    }

    void rightPressOpensTheMenuInsteadOfActing_data() { addSpotRows(); }

    void rightPressOpensTheMenuInsteadOfActing()
    {
        QFETCH(QString, spot);
        RecordingSoundPlayer sounds;
        frmMain note;
        note.Load();
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        QCursor::setPos(note.mapToGlobal(centreOf(spot)));
        QWidget *popup = nullptr;
        // The check below passes only if this zero-delay timer fires during the press, that is,
        // while the press keeps an event loop running for the open menu; it records the popup and
        // closes it so the press can return.
        QTimer::singleShot(0, [&] {
            popup = QApplication::activePopupWidget();
            if (popup)
                popup->close();
        });
        QTest::mousePress(note.windowHandle(), Qt::RightButton, {}, centreOf(spot));
        // The popup must be the note's own menu, not some other popup.
        QCOMPARE(popup, static_cast<QWidget *>(NoteControls(note).mnuPopUp));
        // With the button still held, the note stays where it is.
        QVERIFY(!NoteControls(note).Timer1->isActive());
        QVERIFY(!followsPointer(note));
        // A right press on the help or close spot must not perform that button's action: no help
        // window opens and the note stays shown.
        QVERIFY(!openHelpWindow());
        QVERIFY(note.isVisible());
        QTest::mouseRelease(note.windowHandle(), Qt::RightButton, {}, centreOf(spot));
    }

    // For people who cannot see the painted buttons: a screen reader finds
    // them as buttons at their places and can press them.
    void screenReadersFindThePaintedButtons()
    {
        RecordingSoundPlayer sounds;
        frmMain note;
        note.Load();
        note.show();
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&note);
        QVERIFY(window);
        QMap<QString, QAccessibleInterface *> buttons;
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface *child = window->child(i);
            // Only children in the Button role are collected; two with the same name would leave
            // only the last.
            if (child && child->role() == QAccessible::Button)
                buttons.insert(child->text(QAccessible::Name), child);
        }
        for (const char *name : {"Minimise", "Help", "Close", "Move"})
            QVERIFY2(buttons.contains(name), qPrintable(name));

        const QMap<QString, QString> spots = {
            {"Minimise", "minbutton"}, {"Help", "helpbutton"}, {"Close", "closebutton"}, {"Move", "movebutton"}};
        for (auto it = spots.cbegin(); it != spots.cend(); ++it) {
            // Accessible rectangles are in screen coordinates, so the highlight is mapped to
            // global coordinates below before comparing.
            const QRect onScreen = buttons[it.key()]->rect();
            // The spot lies inside its highlight, and the highlight's middle inside the spot.
            const Spot &s = Spots[it.value()];
            const QRect highlight(note.mapToGlobal(onWindow(s.place)), Assets::pixmap(QLatin1String(s.picture)).size());
            QVERIFY2(highlight.contains(onScreen), qPrintable(it.key()));
            QVERIFY2(onScreen.contains(note.mapToGlobal(centreOf(it.value()))), qPrintable(it.key()));
            // A hit test at the button's centre must find that same button, not the window or
            // another child.
            QCOMPARE(window->childAt(onScreen.center().x(), onScreen.center().y()), buttons[it.key()]);
        }

        QAccessibleActionInterface *help = buttons["Help"]->actionInterface();
        QVERIFY(help);
        // Press is the only action offered, and performing it must open help just as a click does.
        QCOMPARE(help->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        help->doAction(QAccessibleActionInterface::pressAction());
        frmHelp *helpWindow = openHelpWindow();
        QVERIFY(helpWindow && helpWindow->isVisible());
        helpWindow->close();
    }

private:
    // Held in an optional so that init and cleanup can create and destroy a store around each test
    // function.
    std::optional<TemporaryStore> m_store;
};

// Creates the application object the widgets need and runs every private slot in turn; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestNoteHotSpots)
#include "tst_notehotspots.moc"
