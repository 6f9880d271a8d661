/*
 * Recognises the keys that open the menu from the keyboard, and accepts right-button releases
 * without choosing an item.
 */
#include "note/PopupMenu.h"

#include <QKeyEvent>
#include <QMouseEvent>

bool PopupMenu::isOpeningKey(const QKeyEvent *event)
{
    const bool menuKey =
        event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier));
    // A held key reports false after its first press.
    return menuKey && !event->isAutoRepeat();
}

void PopupMenu::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}
