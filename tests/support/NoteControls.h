#pragma once

// The note's controls as a user meets them, found by the object names they
// carry; the help window the note opens; and whether the note follows the
// pointer, the one sign of a drag.

#include "help/frmHelp.h"
#include "platform/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

struct NoteControls
{
    explicit NoteControls(QWidget &note) : note(note) {}

    QWidget &note;
    QLabel *const labMessageCount = find<QLabel>("labMessageCount");
    QLabel *const labMessage = find<QLabel>("labMessage");
    QLabel *const picSplash = find<QLabel>("picSplash");
    QLabel *const Image1 = find<QLabel>("Image1");
    QPushButton *const btnMoveUp = find<QPushButton>("btnMoveUp");
    QPushButton *const btnMoveDown = find<QPushButton>("btnMoveDown");
    QPushButton *const btnEdit = find<QPushButton>("btnEdit");
    QFrame *const Picture1 = find<QFrame>("Picture1");
    QTimer *const Timer1 = find<QTimer>("Timer1");
    QTimer *const Timer2 = find<QTimer>("Timer2");
    QMenu *const mnuPopUp = find<QMenu>("mnuPopUp");
    QAction *const mnuBewerkBerichten = find<QAction>("mnuBewerkBerichten");
    QAction *const mnuHelp = find<QAction>("mnuHelp");
    QAction *const mnuInfo = find<QAction>("mnuInfo");
    QAction *const mnuQuit = find<QAction>("mnuQuit");
    TrayIcon *const UCTrayIcon1 = find<TrayIcon>("UCTrayIcon1");

private:
    template<typename T> T *find(const char *name) const
    {
        T *found = note.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("the note has no %s named %s", T::staticMetaObject.className(), name);
        return found;
    }
};

// The help window on the screen, or null: the note opens it as a window of
// its own.
inline frmHelp *openHelpWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *help = qobject_cast<frmHelp *>(window); help && help->isVisible())
            return help;
    return nullptr;
}

// Moves the pointer by offset and tells whether the note came along, as it
// does while a drag is on (its drag timer moves it at the next ticks).
inline bool followsPointer(QWidget &note, QPoint offset = QPoint(-30, 20))
{
    const QPoint from = note.pos();
    QCursor::setPos(QCursor::pos() + offset);
    return QTest::qWaitFor([&] { return note.pos() == from + offset; }, 500);
}
