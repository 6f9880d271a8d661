// Where the pointer and the keys go: each event is handed to the concern that
// acts on it (dragging, the painted buttons, the menu, the typed command).
#include "note/frmMain.h"

#include "note/PopupMenu.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

// The note's own surface: the right button opens the menu, any other presses
// the painted button under the pointer, or drags off them.
void frmMain::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        openPopupMenu(event->globalPosition().toPoint());
    } else {
        acknowledgeReminder();
        Form_MouseDown(toNaturalPicture(event->position()));
    }
    event->accept();
}

void frmMain::mouseReleaseEvent(QMouseEvent *event)
{
    endDrag();
    event->accept();
}

void frmMain::mouseMoveEvent(QMouseEvent *event)
{
    // While a drag is on, the note follows the pointer and nothing lights up.
    if (!Dragging)
        Form_MouseMove(toNaturalPicture(event->position()));
}

// Picture1 and picSplash hand their keys to this handler too (eventFilter).
void frmMain::keyPressEvent(QKeyEvent *event)
{
    // The size keys change the note and are no typed keys.
    if (sizeKey(event)) {
        event->accept();
        return;
    }
    keyDown(event);
    event->accept();
    // The menu key and Shift+F10 are typed keys too, and open the menu.
    if (PopupMenu::isOpeningKey(event))
        openPopupMenuFromKeyboard();
}

void frmMain::contextMenuEvent(QContextMenuEvent *event)
{
    // A right press has opened the menu already.
    if (event->reason() == QContextMenuEvent::Keyboard)
        openPopupMenuFromKeyboard();
    event->accept();
}

// The count line, the message and the credit picture drag the note (the right
// button opens the menu); the keyboard sink and the credit picture pass their
// keys on to the note.
bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && sizeWheel(static_cast<QWheelEvent *>(event)))
        return true;
    const bool dragReceiver =
        watched == labMessageCount || watched == labMessage || watched == picSplash || watched == labDue;
    if (dragReceiver && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton) {
            openPopupMenu(press->globalPosition().toPoint());
        } else {
            acknowledgeReminder();
            BeginDrag();
        }
        return true;
    }
    if (dragReceiver && event->type() == QEvent::MouseButtonRelease) {
        endDrag();
        return true;
    }
    if (watched == Picture1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showSinkFocus(event);
    if ((watched == Picture1 || watched == picSplash) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab keeps moving the focus; every other key goes to the note.
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
