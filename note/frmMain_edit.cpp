// Opening the message editor from the note.
#include "note/frmMain.h"

#include "editor/frmEditMessages.h"
#include "platform/Sound.h"

#include <QFrame>

void frmMain::btnEdit_Click()
{
    Sound::play(QStringLiteral("Esmemop.wav"));
    Picture1->setFocus();
    {
        frmEditMessages editor(this);
        editor.exec();
    }
    LoadMessages();
    ShowMessage();
}
