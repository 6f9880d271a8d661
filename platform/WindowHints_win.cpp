#include "platform/WindowHints.h"

// Windows gives a tool window no taskbar button, and a window with an owner
// none either: Qt makes the note a tool window and its dialogs owned ones.
void WindowHints::skipTaskListsBeforeMapping(QWidget *) {}

// Windows moves a window of every kind.
void WindowHints::movableBeforeMapping(QWidget *) {}

// Windows moves a program's window where it is sent: the toolkit's place holds.
std::optional<QPoint> WindowHints::placeOnScreen(QWidget *)
{
    return std::nullopt;
}

// Windows draws a window cut by its region only inside it; an alpha channel
// would make it a layered window, which takes its input differently.
void WindowHints::clearOutsideShape(QWidget *) {}
