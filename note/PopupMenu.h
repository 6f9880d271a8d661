#pragma once

#include <QMenu>

class QKeyEvent;

// The note's pop-up menu: its items are chosen with the left mouse button or
// the keyboard. A right-button release over an item chooses nothing and the
// menu stays open, so the right press that opened it can be let go anywhere.
class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    using QMenu::QMenu;

    // The menu key or Shift+F10, pressed anew (not held): the keys that open
    // the menu from the keyboard.
    static bool isOpeningKey(const QKeyEvent *event);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
