// The pop-up menu, the tray icon, the help pages and leaving.
#include "note/frmMain.h"

#include "assets/Assets.h"
#include "help/frmHelp.h"
#include "platform/Dialogs.h"
#include "platform/Module1.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"
#include "platform/TrayIcon.h"
#include "settings/SettingsStore.h"
#include "settings/modRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>

void frmMain::setUpTrayIcon()
{
    // The note icon in every size it has, for trays of any size.
    UCTrayIcon1->setIcon(Assets::noteIcon());
    UCTrayIcon1->setToolTip(QStringLiteral("Notavo"));
    UCTrayIcon1->setMenu(mnuPopUp);
    UCTrayIcon1->show();
}

void frmMain::openPopupMenu(const QPoint &at)
{
    // Where the press was, not where the pointer is read to be now: under
    // XWayland the pointer's position can be an old one.
    mnuPopUp->exec(at);
}

// The menu key, Shift+F10, or the window system's keyboard menu request: the
// menu opens over the message, once even when a key brings both a key press
// and a request. It waits for the key handler to return.
void frmMain::openPopupMenuFromKeyboard()
{
    if (m_keyboardMenuPending)
        return;
    m_keyboardMenuPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible() && !bringModalForward())
                mnuPopUp->exec(labMessage->mapToGlobal(QPoint(0, 0)));
            m_keyboardMenuPending = false;
        },
        Qt::QueuedConnection);
}

void frmMain::showHelp(const QString &page)
{
    if (!helpWindow) {
        helpWindow = new frmHelp();
        // Queued: a page's title command must not take the window down while
        // the view that reported the title is still handling its event.
        connect(helpWindow, &frmHelp::leaveRequested, this, &frmMain::LeaveCommand, Qt::QueuedConnection);
        // The window has no parent (it keeps its own taskbar button), so it
        // goes with the note explicitly.
        connect(this, &QObject::destroyed, helpWindow, [window = helpWindow.data()] { delete window; });
    }
    helpWindow->setWindowState(helpWindow->windowState() & ~Qt::WindowMinimized);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
    helpWindow->Navigate(ProgramFolder::file(QStringLiteral("help/") + page));
}

void frmMain::mnuBewerkBerichten_Click()
{
    btnEdit_Click();
}

void frmMain::mnuHelp_Click()
{
    showHelp(QStringLiteral("index.htm"));
}

void frmMain::mnuInfo_Click()
{
    showHelp(QStringLiteral("info.htm"));
}

void frmMain::minimiseToTray()
{
    // Without a notification area nothing could bring a hidden note back (it
    // has no taskbar button either), so it stays where it is.
    if (!TrayIcon::isAvailable())
        return;
    // Hidden first: a minimise asked of a window still mapped reaches the
    // window manager late and can undo a showing that follows soon after.
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    storeWindowState();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The note lives as long as the process: a close request from the window
    // manager or a task list hides it to the tray as the cross does, and
    // without a tray it stays where it is.
    event->ignore();
    minimiseToTray();
}

void frmMain::trayAvailabilityChanged(bool available)
{
    // Nothing else could bring back a note hidden to a tray that went away.
    if (available || (isVisible() && !(windowState() & Qt::WindowMinimized)))
        return;
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    storeWindowState();
    Module1::SetTopmost(this, true);
}

void frmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A note stored as minimised would start out of reach without a tray.
    if (!event->spontaneous() && (windowState() & Qt::WindowMinimized) && !TrayIcon::isAvailable())
        setWindowState(windowState() & ~Qt::WindowMinimized);
}

void frmMain::LeaveCommand()
{
    if (helpWindow) {
        // Deleted from the event loop (WA_DeleteOnClose); forgotten now so
        // nothing reuses a closing window.
        helpWindow->close();
        helpWindow = nullptr;
    }
    if (!Dialogs::askYesNo(this, QStringLiteral("Are you sure you don't want to use Notavo anymore?"),
                           QStringLiteral("Notavo")))
        return;
    modRegistry::ClearAutostart();
    // The process ends without asking any window, so what was saved goes to
    // disk now, and the icon leaves the tray (once its own event, if this
    // came from its menu, has returned).
    SettingsStore::sync();
    UCTrayIcon1->hide();
    m_exit();
}

bool frmMain::bringModalForward()
{
    // While the editor or a question is open the note takes no input; a click
    // on the tray icon shows the user what is waiting for an answer.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    modal->raise();
    modal->activateWindow();
    return true;
}

void frmMain::UCTrayIcon1_Restore()
{
    if (bringModalForward())
        return;
    show();
    setWindowState(Qt::WindowNoState);
    storeWindowState();
    Module1::SetTopmost(this, true);
    activateWindow();
    Picture1->setFocus();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    Sound::play(QStringLiteral("newalert.wav"));
    setSplashFor(1);
}

void frmMain::UCTrayIcon1_Menu(const QPoint &at)
{
    if (bringModalForward())
        return;
    openPopupMenu(at);
}
