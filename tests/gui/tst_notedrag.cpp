// The note's outline and how presses on its labels start and end a drag.
#include "Recorders.h"
#include "TemporaryStore.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {
void send(QWidget *w, QEvent::Type type, Qt::MouseButton button)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
} // namespace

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
        note.Load();
        const QRegion outline = note.mask();
        QVERIFY(!outline.isEmpty());
        QVERIFY(outline.contains(note.labMessage->geometry().center()));
        QVERIFY(outline.contains(note.btnEdit->geometry().center()));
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
        QCOMPARE(note.labMessageCount->text(), QStringLiteral("(1 van de 1 berichten)"));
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

    void pressOnALabelDragsUntilRelease()
    {
        QFETCH(QString, receiver);
        QFETCH(Qt::MouseButton, button);
        frmMain note;
        note.Load();
        note.show();
        auto *w = note.findChild<QWidget *>(receiver);
        send(w, QEvent::MouseButtonPress, button);
        QVERIFY(note.Dragging);
        QVERIFY(note.Timer1->isActive());
        send(w, QEvent::MouseButtonRelease, button);
        QVERIFY(!note.Dragging);
        QVERIFY(!note.Timer1->isActive());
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
        note.Load();
        note.show();
        QStringList items;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    items << (a->isSeparator() ? QStringLiteral("-") : a->text());
                menu->close();
            }
        });
        send(note.findChild<QWidget *>(receiver), QEvent::MouseButtonPress, Qt::RightButton);
        QCOMPARE(items, QStringList({"Edit messages", "Help", "Info", "-", "No longer use program"}));
        QVERIFY(!note.Dragging);
    }

private:
    std::optional<TemporaryStore> m_store;
};

QTEST_MAIN(TestNoteDrag)
#include "tst_notedrag.moc"
