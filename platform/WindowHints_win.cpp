#include "platform/WindowHints.h"

// Windows gives a tool window no taskbar button, and a window with an owner
// none either: Qt makes the note a tool window and its dialogs owned ones.
void WindowHints::skipTaskListsBeforeMapping(QWidget *) {}
