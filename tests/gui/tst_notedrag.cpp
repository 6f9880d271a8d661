// The note's outline and how presses on its labels start and end a drag.
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <optional>

class TestNoteDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR)); }

    void init() { QVERIFY(m_store.emplace().isValid()); }

    void cleanup() { m_store.reset(); }

    void outlineCutsAwayTheWhiteAroundTheSheet()
    {
        frmMain note;
        const NoteControls ui(note);
        note.Load();
        const QRegion outline = note.mask();
        QVERIFY(!outline.isEmpty());
        QVERIFY(outline.contains(ui.labMessage->geometry().center()));
        QVERIFY(outline.contains(ui.btnEdit->geometry().center()));
        // The white around the sheet, in the window (the picture from its row 30 on):
        // left of the sheet, beyond the curled top-right corner, below the sheet.
        for (const QPoint corner : {QPoint(0, 0), QPoint(3, 10), QPoint(300, 5), QPoint(310, 20), QPoint(10, 168)})
            QVERIFY2(!outline.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    }

    void missingOutlineShowsTheWholeWindow()
    {
        ProgramFolder::setPath(m_store->path());
        frmMain note;
        note.Load();
        ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR));
        QVERIFY(note.mask().isEmpty());
        QCOMPARE(NoteControls(note).labMessageCount->text(), QStringLiteral("(1 van de 1 berichten)"));
    }

    void pressOnALabelDragsUntilRelease_data()
    {
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<Qt::MouseButton>("button");
        for (const char *name : {"labMessageCount", "labMessage", "picSplash"}) {
            QTest::newRow(QByteArray(name).append(" left").constData()) << name << Qt::LeftButton;
            QTest::newRow(QByteArray(name).append(" middle").constData()) << name << Qt::MiddleButton;
        }
    }

    // Pressed and moved as a user does, with the button held: the note
    // follows the pointer until the release.
    void pressOnALabelDragsUntilRelease()
    {
        QFETCH(QString, receiver);
        QFETCH(Qt::MouseButton, button);
        frmMain note;
        QPoint grip;
        showWithPointerOn(note, receiver, grip);
        if (QTest::currentTestFailed())
            return;

        QTest::mousePress(note.windowHandle(), button, {}, grip);
        QVERIFY(NoteControls(note).Timer1->isActive());
        QVERIFY(followsPointer(note));
        QVERIFY(followsPointer(note, QPoint(25, -10)));
        QTest::mouseRelease(note.windowHandle(), button, {}, grip);
        QVERIFY(!NoteControls(note).Timer1->isActive());
        QVERIFY(!followsPointer(note));
    }

    // The window system reports a window's place late, more so under load:
    // a report from steps back, or one in the coordinates of the window
    // manager's frame, arriving during a drag must not carry the note there.
    void lateReportOfThePlaceDoesNotMoveADrag_data()
    {
        QTest::addColumn<QPoint>("reported");
        QTest::newRow("frame coordinates") << QPoint(0, 0);
        QTest::newRow("left edge") << QPoint(0, 200);
        QTest::newRow("steps back") << QPoint(-40, 25); // relative to the held place
    }

    void lateReportOfThePlaceDoesNotMoveADrag()
    {
        QFETCH(QPoint, reported);
        frmMain note;
        QPoint grip;
        showWithPointerOn(note, QStringLiteral("labMessage"), grip);
        if (QTest::currentTestFailed())
            return;
        QTest::mousePress(note.windowHandle(), Qt::LeftButton, {}, grip);
        QVERIFY(followsPointer(note));
        const QPoint held = note.pos();
        if (QTest::currentDataTag() == QByteArray("steps back"))
            reported += held;
        // Held between two steps of the drag while the report arrives.
        QTimer *step = NoteControls(note).Timer1;
        step->stop();
        note.windowHandle()->setPosition(reported);
        QTRY_COMPARE_WITH_TIMEOUT(note.pos(), reported, 2000);
        step->start();
        const QPoint offset(-20, 15);
        QCursor::setPos(QCursor::pos() + offset);
        QTRY_COMPARE_WITH_TIMEOUT(note.pos(), held + offset, 2000);
        QTest::mouseRelease(note.windowHandle(), Qt::LeftButton, {}, grip);
    }

    void rightPressOnALabelOpensTheMenu_data()
    {
        QTest::addColumn<QString>("receiver");
        for (const char *name : {"labMessageCount", "labMessage", "picSplash"})
            QTest::newRow(name) << name;
    }

    void rightPressOnALabelOpensTheMenu()
    {
        QFETCH(QString, receiver);
        frmMain note;
        QPoint grip;
        showWithPointerOn(note, receiver, grip);
        if (QTest::currentTestFailed())
            return;
        QStringList items;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    items << (a->isSeparator() ? QStringLiteral("-") : a->text());
                menu->close();
            }
        });
        QTest::mousePress(note.windowHandle(), Qt::RightButton, {}, grip);
        QCOMPARE(items, QStringList({"Edit messages", "Help", "Info", "-", "No longer use program"}));
        // With the button still held, the note stays where it is.
        QVERIFY(!NoteControls(note).Timer1->isActive());
        QVERIFY(!followsPointer(note));
        QTest::mouseRelease(note.windowHandle(), Qt::RightButton, {}, grip);
    }

private:
    std::optional<TemporaryStore> m_store;
    double m_now = 1000.0;

    // Shows the note with the pointer over the middle of the named control,
    // which a press there reaches: grip, in the window.
    void showWithPointerOn(frmMain &note, const QString &receiver, QPoint &grip)
    {
        note.setClock([this] { return m_now; });
        note.Load();
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        // The credit picture lies over the message until it goes.
        if (receiver != QLatin1String("picSplash")) {
            m_now += frmMain::SplashSeconds;
            QTRY_VERIFY_WITH_TIMEOUT(!NoteControls(note).picSplash->isVisible(), 5000);
        }
        auto *w = note.findChild<QWidget *>(receiver);
        QVERIFY2(w, qPrintable(receiver));
        grip = w->mapTo(&note, w->rect().center());
        QCOMPARE(note.childAt(grip), w);
        QCursor::setPos(note.mapToGlobal(grip));
    }
};

QTEST_MAIN(TestNoteDrag)
#include "tst_notedrag.moc"
