// Opening the message editor from the note.
#include "note/frmMain.h"

#include "editor/frmEditMessages.h"
#include "platform/Sound.h"
#include "settings/SettingsStore.h"

#include <QFrame>

void frmMain::btnEdit_Click()
{
    acknowledgeReminder();
    Sound::play(QStringLiteral("Esmemop.wav"));
    Picture1->setFocus();
    // A file changed by hand is read again; if that found it unusable, the
    // user hears of it before the editor shows an empty list.
    SettingsStore::refresh();
    tellAboutTheStore();
    {
        frmEditMessages editor(this);
        editor.exec();
    }
    LoadMessages();
    ShowMessage();
    checkReminders();
}
