// The note's commands for callers outside the window: what the tray icon, the
// minimise spot and the arrows do, following the store when another program
// changed it, and what the note shows.
#include "note/frmMain.h"

#include "platform/TrayIcon.h"
#include "settings/MessageList.h"
#include "settings/SettingsStore.h"

void frmMain::restoreFromTray()
{
    UCTrayIcon1_Restore();
}

bool frmMain::hideToTray()
{
    if (!TrayIcon::isAvailable())
        return false;
    minimiseToTray();
    return true;
}

void frmMain::showNextMessage()
{
    btnMoveDown_Click();
}

void frmMain::showPreviousMessage()
{
    btnMoveUp_Click();
}

bool frmMain::isShownOnScreen() const
{
    return isVisible() && !(windowState() & Qt::WindowMinimized);
}

bool frmMain::followStore()
{
    // A file that cannot be read now keeps the list on show; the note says
    // why when the user next opens the editor.
    if (!SettingsStore::problem().isEmpty())
        return false;
    const QStringList shown = shownMessages();
    const qint32 shownIndex = MessageIndex;

    MessageIndex = MessageList::shownNumber();
    LoadMessages();
    // Reminders may have changed with the list or alone.
    checkReminders();
    if (MessageIndex == shownIndex && shownMessages() == shown)
        return false;
    // Following writes nothing: the file may be another program's, and the
    // number it holds is the one shown.
    displayMessage();
    return true;
}

QStringList frmMain::shownMessages() const
{
    QStringList list;
    for (qint32 i = 1; i <= MessageCount; ++i)
        list << Messages[i];
    return list;
}

int frmMain::shownMessageNumber() const
{
    return MessageIndex;
}

void frmMain::showStoredMessage(int number)
{
    MessageIndex = number;
    LoadMessages();
    ShowMessage();
}
