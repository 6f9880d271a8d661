// The command word typed on the note.
#include "note/frmMain.h"

#include <QKeyEvent>

void frmMain::keyPressEvent(QKeyEvent *event) { QWidget::keyPressEvent(event); }

void frmMain::keyDown(int keyCode) { Q_UNUSED(keyCode); }

void frmMain::CheckTypedCommands() {}
