// The pop-up menu, the tray icon, the help pages and leaving.
#include "note/frmMain.h"

#include "help/frmHelp.h"
#include "note/Module1.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"
#include "platform/TrayIcon.h"
#include "settings/modRegistry.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>

void frmMain::setUpTrayIcon()
{
    UCTrayIcon1->setIcon(Image1);
    UCTrayIcon1->setToolTip(QStringLiteral("Notavo"));
    connect(UCTrayIcon1, &TrayIcon::restoreRequested, this, &frmMain::UCTrayIcon1_Restore);
    connect(UCTrayIcon1, &TrayIcon::menuRequested, this, &frmMain::UCTrayIcon1_Menu);
}

void frmMain::openPopupMenu() { mnuPopUp->exec(QCursor::pos()); }

void frmMain::showHelp(const QString &page)
{
    if (!helpWindow) {
        helpWindow = new frmHelp();
        connect(helpWindow, &frmHelp::leaveRequested, this, &frmMain::LeaveCommand);
    }
    helpWindow->show();
    helpWindow->Navigate(ProgramFolder::file(QStringLiteral("help/") + page));
}

void frmMain::mnuBewerkBerichten_Click() { btnEdit_Click(); }

void frmMain::mnuHelp_Click() { showHelp(QStringLiteral("index.htm")); }

void frmMain::mnuInfo_Click() { showHelp(QStringLiteral("info.htm")); }

void frmMain::minimiseToTray()
{
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();
}

void frmMain::LeaveCommand()
{
    if (helpWindow)
        helpWindow->close();
    if (!Dialogs::askYesNo(this, QStringLiteral("Are you sure you don't want to use Notavo anymore?"), QStringLiteral("Notavo")))
        return;
    modRegistry::ClearAutostart();
    UCTrayIcon1->hide();
    m_exit();
}

void frmMain::UCTrayIcon1_Restore()
{
    show();
    setWindowState(Qt::WindowNoState);
    Module1::SetTopmost(this, true);
    activateWindow();
    Picture1->setFocus();
    releaseMouse();
    Sound::play(QStringLiteral("newalert.wav"));
    setSplashFor(1);
}

void frmMain::UCTrayIcon1_Menu() { openPopupMenu(); }
