/*
 * Tests the note window's pop-up menu and each way into it: right presses on the note and its
 * parts, the menu key and Shift+F10, and the tray icon's menu and restore signals. It also covers
 * what the menu's commands do: Help and Info share one help window, and the leave command asks
 * LeaveQuestion through a scripted prompter, closes help first, and on Yes saves settings and
 * calls the exit handler. init gives each test a fresh prompter, sound recorder and temporary
 * settings store, and prepare swaps the exit and the clock for a counter and m_now before Load.
 * Menus run a modal loop, so checks made inside one are scheduled on single-shot timers that also
 * close the popup.
 */
#include "LinkClick.h"
#include "NoteControls.h"
#include "Recorders.h"
#include "TemporaryStore.h"
#include "help/ExternalLinks.h"
#include "help/HelpBrowser.h"
#include "help/frmHelp.h"
#include "note/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/TrayIcon.h"
#include "settings/SettingsStore.h"
#include "settings/modRegistry.h"
#include "shapes/ShapeFile.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

// The one entry the scripted prompter must have recorded after the leave command, whatever the
// answer.
const QString LeaveQuestion = QStringLiteral("Notavo|Are you sure you don't want to use Notavo anymore?");

// Runs check on the open pop-up menu (or on none) from inside its modal loop,
// then closes whatever popup is open, so a failed check never blocks the test.
struct MenuProbe
{
    // Set once the timer has fired at all, so a test can tell "no popup was open" apart from
    // "never ran".
    bool ran = false;
    // Stays null when no popup was open, which trayEventsWhileModalGoToIt expects.
    QWidget *popup = nullptr;
    QPoint topLeft;

    void arm()
    {
        // After 50 ms the menu has had time to open. The timer fires inside the menu's modal loop,
        // while the caller is still blocked in the press or signal that opened it.
        QTimer::singleShot(50, [this] {
            ran = true;
            popup = QApplication::activePopupWidget();
            if (popup) {
                // The position is read before close, since tests compare where the menu appeared.
                topLeft = popup->geometry().topLeft();
                popup->close();
            }
        });
    }
};

// Four corners, clockwise on screen from the top left. For example, square(258, 44, 14) spans x
// 258 to 272 and y 44 to 58.
QVector<ShapePoint> square(int left, int top, int size)
{
    return {{left, top}, {left + size, top}, {left + size, top + size}, {left, top + size}};
}

} // namespace

class TestMenu : public QObject
{
    Q_OBJECT

private:
    // Fresh for every test, so nothing of one test answers in the next.
    std::optional<ScriptedPrompter> m_prompter;
    std::optional<RecordingSoundPlayer> m_player;
    std::optional<TemporaryStore> m_store;
    // Counts calls to the exit handler that prepare installs, instead of ending the program.
    int m_exits = 0;
    // The fake clock, in seconds, as restoreEvent's one-second span for the credit picture shows.
    double m_now = 1000.0;

    // Start-up as the program runs it, with the exit and the clock in hand.
    void prepare(frmMain &note)
    {
        note.setExitHandler([this] { ++m_exits; });
        note.setClock([this] { return m_now; });
        // Load runs after both hooks are set, so start-up already uses the counter and the fake
        // clock.
        note.Load();
    }

    void showNote(frmMain &note)
    {
        note.show();
        // QVERIFY here returns only from this helper, and the calling test carries on.
        QVERIFY(QTest::qWaitForWindowExposed(&note));
    }

private slots:
    void initTestCase()
    {
        ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR));
        // This opener records nothing; these tests only need links not to reach the desktop.
        ExternalLinks::setOpener([](const QUrl &) { return true; });
    }

    void init()
    {
        // The path is reset for every test because hideHotSpots points it at a temporary folder.
        ProgramFolder::setPath(QStringLiteral(NOTAVO_DATA_DIR));
        // emplace replaces the previous store with a new one, which must report itself valid.
        QVERIFY(m_store.emplace().isValid());
        // Starts each test with an empty probe. Tests that depend on the tray set their own.
        TrayIcon::setAvailabilityProbe({});
        m_prompter.emplace();
        m_player.emplace();
        m_exits = 0;
    }

    void cleanup()
    {
        // Nothing of one test may answer in the next.
        QTest::qWait(0);
        // Deletes objects queued with deleteLater now, such as closed help windows, so none
        // outlive the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Five actions in a fixed order, with the fourth a separator that has no text. No action has a
    // shortcut or is checkable, and each one is enabled.
    void menuItems()
    {
        frmMain note;
        const auto *menu = note.findChild<QMenu *>(QStringLiteral("mnuPopUp"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("PopUp"));
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 5);
        const char *names[] = {"mnuBewerkBerichten", "mnuHelp", "mnuInfo", "mnuSep", "mnuQuit"};
        const QString texts[] = {QStringLiteral("Edit messages"), QStringLiteral("Help"), QStringLiteral("Info"),
                                 QString(), QStringLiteral("No longer use program")};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(items[i]->objectName(), QLatin1String(names[i]));
            QCOMPARE(items[i]->isSeparator(), i == 3);
            QCOMPARE(items[i]->text(), texts[i]);
            QVERIFY(items[i]->shortcut().isEmpty());
            QVERIFY(!items[i]->isCheckable());
            QVERIFY(items[i]->isEnabled());
        }
    }

    void rightPressOpensMenuAtPointer_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPoint>("at");
        // Points are local to the target widget.
        QTest::newRow("note") << "frmMain" << QPoint(150, 150);
        QTest::newRow("count line") << "labMessageCount" << QPoint(10, 5);
        QTest::newRow("message") << "labMessage" << QPoint(20, 20);
        QTest::newRow("credit picture") << "picSplash" << QPoint(20, 20);
    }

    void rightPressOpensMenuAtPointer()
    {
        QFETCH(QString, target);
        QFETCH(QPoint, at);
        frmMain note;
        prepare(note);
        showNote(note);
        note.move(100, 100); // room for the whole menu right of the pointer
        // The note itself is matched by its object name, frmMain, and any other target is found
        // among its children.
        QWidget *widget =
            target == note.objectName() ? static_cast<QWidget *>(&note) : note.findChild<QWidget *>(target);
        QVERIFY(widget);
        QVERIFY(widget->isVisible());
        const QPoint global = widget->mapToGlobal(at);
        // The pointer read back elsewhere, as XWayland can report an old
        // place: the menu goes where the press was.
        QCursor::setPos(global + QPoint(37, 23));

        // mousePress blocks in the menu's modal loop, so the probe must be armed before it.
        MenuProbe probe;
        probe.arm();
        QTest::mousePress(widget, Qt::RightButton, {}, at);
        // The press returned only after the menu had closed: it was modal.
        QVERIFY(probe.ran);
        QCOMPARE(probe.popup, NoteControls(note).mnuPopUp);
        QCOMPARE(probe.topLeft, global);
        // The release comes after the menu has closed. It must not start Timer1 or leave the note
        // following the pointer.
        QTest::mouseRelease(widget, Qt::RightButton, {}, at);
        QVERIFY(!NoteControls(note).Timer1->isActive());
        QVERIFY(!followsPointer(note));
    }

    // Items are chosen with the left button or the keyboard: a right-button
    // release over an item keeps the menu open and chooses nothing, whether
    // the right button went down on the item or on the note.
    void rightReleaseOverAnItemChoosesNothing_data()
    {
        QTest::addColumn<bool>("pressOnItem");
        QTest::newRow("pressed and released on Help") << true;
        QTest::newRow("pressed on the note, released on Help") << false;
    }

    // The timer acts inside the menu's modal loop. It optionally presses the right button on Help,
    // drags onto Help with the right button held, and releases there. It then records whether the
    // menu is still the active popup and whether a help window opened, before a left click on Info
    // closes the menu the normal way.
    void rightReleaseOverAnItemChoosesNothing()
    {
        QFETCH(bool, pressOnItem);
        frmMain note;
        const NoteControls ui(note);
        prepare(note);
        showNote(note);
        note.move(100, 100);
        const QPoint at(150, 180);
        QCursor::setPos(note.mapToGlobal(at));

        // Both flags start at failing values, so a timer that found no open menu fails the test.
        bool stayedOpen = false;
        bool chosenMeanwhile = true;
        QTimer::singleShot(50, [&] {
            QMenu *menu = ui.mnuPopUp;
            if (QApplication::activePopupWidget() != menu)
                return;
            const QPoint help = menu->actionGeometry(ui.mnuHelp).center();
            if (pressOnItem)
                QTest::mousePress(menu, Qt::RightButton, {}, help);
            // A move with the right button held, sent straight to the menu, as a drag from the
            // note onto Help.
            QMouseEvent drag(QEvent::MouseMove, help, menu->mapToGlobal(help), Qt::NoButton, Qt::RightButton, {});
            QApplication::sendEvent(menu, &drag);
            QTest::mouseRelease(menu, Qt::RightButton, {}, help);
            QCoreApplication::processEvents();
            stayedOpen = menu->isVisible() && QApplication::activePopupWidget() == menu;
            // A help window at this point would mean the right release had chosen Help.
            chosenMeanwhile = openHelpWindow() != nullptr;
            // The left button still chooses.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(ui.mnuInfo).center());
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        // The press opens the modal menu and returns only after the timer has closed it; the
        // release then goes to the note.
        QTest::mousePress(&note, Qt::RightButton, {}, at);
        QTest::mouseRelease(&note, Qt::RightButton, {}, at);
        QVERIFY(stayedOpen);
        QVERIFY(!chosenMeanwhile);
        frmHelp *help = openHelpWindow();
        QVERIFY(help);
        // info.htm shows that the window came from the left click on Info, not from the right
        // release on Help.
        QCOMPARE(help->Octl->source().fileName(), QStringLiteral("info.htm"));
        help->close();
    }

    // The menu key and Shift+F10 open the menu at the note, wherever the
    // note's keys go.
    void menuKeyOpensTheMenuAtTheNote_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        const int shift = int(Qt::ShiftModifier);
        QTest::newRow("menu key, keyboard sink") << "Picture1" << int(Qt::Key_Menu) << 0 << "]";
        QTest::newRow("Shift+F10, keyboard sink") << "Picture1" << int(Qt::Key_F10) << shift << "y";
        QTest::newRow("menu key, credit picture") << "picSplash" << int(Qt::Key_Menu) << 0 << "]";
        QTest::newRow("menu key, the note") << "frmMain" << int(Qt::Key_Menu) << 0 << "]";
        QTest::newRow("menu key, Edit") << "btnEdit" << int(Qt::Key_Menu) << 0 << "";
        QTest::newRow("Shift+F10, up arrow") << "btnMoveUp" << int(Qt::Key_F10) << shift << "";
    }

    void menuKeyOpensTheMenuAtTheNote()
    {
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        frmMain note;
        note.setClock([] { return 1000.0; }); // the credit picture stays
        prepare(note);
        showNote(note);
        note.move(100, 100);
        QWidget *widget =
            target == note.objectName() ? static_cast<QWidget *>(&note) : note.findChild<QWidget *>(target);
        QVERIFY(widget);
        // Focus goes to the row's widget, so the key is tested where the keyboard focus is.
        widget->setFocus(Qt::TabFocusReason);

        MenuProbe probe;
        probe.arm();
        // Sent straight to the focused widget with sendEvent, so each row tests that widget's own
        // key handling.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(widget, &press);
        // Polled, unlike the right-press test, which checks probe.ran straight after the press
        // returns.
        QTRY_VERIFY(probe.ran);
        const NoteControls ui(note);
        QCOMPARE(probe.popup, ui.mnuPopUp);
        // A menu opened from the keyboard appears at labMessage's top left, not at the pointer.
        QCOMPARE(probe.topLeft, ui.labMessage->mapToGlobal(QPoint(0, 0)));
        // The typed keys must equal the row's text, which is empty for the two buttons.
        QCOMPARE(note.typedKeys(), typed);
    }

    // With the keys alone: the menu key, down to Info, Enter.
    void infoCanBeChosenWithTheKeyboardAlone()
    {
        frmMain note;
        prepare(note);
        showNote(note);
        // Key clicks reach the menu only once the note is the active window.
        QApplication::setActiveWindow(&note);
        QVERIFY(QTest::qWaitForWindowActive(&note));
        QTimer::singleShot(50, [] {
            QWidget *menu = QApplication::activePopupWidget();
            if (!menu)
                return;
            // Three steps down reach the third item, Info, as the check on info.htm afterwards
            // confirms.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        QTest::keyClick(NoteControls(note).Picture1, Qt::Key_Menu);
        QTRY_VERIFY(openHelpWindow());
        QCOMPARE(openHelpWindow()->Octl->source().fileName(), QStringLiteral("info.htm"));
        openHelpWindow()->close();
    }

    // With the note hidden, the tray's request alone opens the menu at the point it passes.
    void trayMenuEventOpensMenuAtPointer()
    {
        frmMain note;
        prepare(note);
        note.hide();
        const QPoint global(400, 300);
        QCursor::setPos(global);
        MenuProbe probe;
        probe.arm();
        const NoteControls ui(note);
        emit ui.UCTrayIcon1->menuRequested(global);
        QVERIFY(probe.ran);
        QCOMPARE(probe.popup, ui.mnuPopUp);
        QCOMPARE(probe.topLeft, global);
    }

    // The cursor is placed elsewhere, so the menu must follow the point in the signal, not
    // QCursor's position.
    void trayMenuOpensWhereTheTrayAsks()
    {
        frmMain note;
        prepare(note);
        note.hide();
        QCursor::setPos(QPoint(100, 120));
        MenuProbe probe;
        probe.arm();
        const NoteControls ui(note);
        emit ui.UCTrayIcon1->menuRequested(QPoint(400, 300));
        QVERIFY(probe.ran);
        QCOMPARE(probe.popup, ui.mnuPopUp);
        QCOMPARE(probe.topLeft, QPoint(400, 300));
    }

    // Help opens a visible, non-modal window on index.htm. Info then reuses the same window
    // instead of adding one, so exactly one top-level frmHelp remains, now on info.htm.
    void helpThenInfoReuseOneWindow()
    {
        frmMain note;
        const NoteControls ui(note);
        prepare(note);
        ui.mnuHelp->trigger();
        QPointer<frmHelp> help = openHelpWindow();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(!help->isModal());
        QCOMPARE(help->windowTitle(), QStringLiteral("Notavo Help"));
        QCOMPARE(help->Octl->source().fileName(), QStringLiteral("index.htm"));

        ui.mnuInfo->trigger();
        QCOMPARE(openHelpWindow(), help.data());
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget *w) { return w->objectName() == QLatin1String("frmHelp"); }),
                 1);
        QCOMPARE(help->windowTitle(), QStringLiteral("About Notavo"));
        QCOMPARE(help->Octl->source().fileName(), QStringLiteral("info.htm"));
        help->close();
    }

    // Closing deletes the help window, so the next command creates a new one. A fresh frmHelp
    // shows Hulp until a page's title arrives.
    void closingUnloadsTheHelpWindow()
    {
        frmMain note;
        const NoteControls ui(note);
        prepare(note);
        ui.mnuInfo->trigger();
        QPointer<frmHelp> first = openHelpWindow();
        QVERIFY(first);
        first->close();
        QTRY_VERIFY(first.isNull());
        QVERIFY(!openHelpWindow());

        // A fresh window: it starts as "Hulp" until the page's title comes.
        ui.mnuHelp->trigger();
        QPointer<frmHelp> second = openHelpWindow();
        QVERIFY(second);
        QCOMPARE(second->windowTitle(), QStringLiteral("Notavo Help"));
        second->close();
        QTRY_VERIFY(second.isNull());
        frmHelp fresh;
        QCOMPARE(fresh.windowTitle(), QStringLiteral("Hulp"));
    }

    void leaveCommand_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("helpOpen");
        QTest::newRow("no, help open") << false << true;
        QTest::newRow("no, help closed") << false << false;
        QTest::newRow("yes, help open") << true << true;
        QTest::newRow("yes, help closed") << true << false;
    }

    // Autostart is registered first. If the entry file then exists, the platform writes one, and
    // Yes must mark it Hidden=true while No must not. Where no entry appears, only the exit
    // counter shows that the program ended.
    void leaveCommand()
    {
        QFETCH(bool, yes);
        QFETCH(bool, helpOpen);
        // The entry's path is built from XDG_CONFIG_HOME, which the test environment is expected
        // to point at a folder of its own.
        const QString autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Notavo.desktop");
        QFile::remove(autostart);
        modRegistry::RegisterAutostart("/opt/notavo/notavo");
        const bool backend = QFile::exists(autostart);

        frmMain note;
        const NoteControls ui(note);
        prepare(note);
        showNote(note);
        // The value is saved before leaving, so the Yes rows can check it reached the disk.
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("3"));
        if (helpOpen)
            ui.mnuHelp->trigger();
        QPointer<frmHelp> help = openHelpWindow();
        QCOMPARE(bool(help), helpOpen);

        bool helpShownAtQuestion = true;
        // Records whether help was still visible at the moment of the question; it must already be
        // hidden, whether or not it was open.
        m_prompter->onAsk = [&] { helpShownAtQuestion = help && help->isVisible(); };
        m_prompter->answerYes = yes;
        ui.mnuQuit->trigger();

        QCOMPARE(m_prompter->shown, QStringList{LeaveQuestion});
        QVERIFY(!helpShownAtQuestion);
        QVERIFY(!openHelpWindow());
        // The help window is deleted whatever the answer.
        QTRY_VERIFY(help.isNull());
        QCOMPARE(m_exits, yes ? 1 : 0);
        // The note stays visible even on Yes, because the exit handler here only counts.
        QVERIFY(note.isVisible());
        if (yes) {
            // Saved values reached the disk before the end.
            QCOMPARE(m_store->onDisk(QStringLiteral("State/MessageIndex")), QStringLiteral("3"));
        }
        if (backend) {
            QFile entry(autostart);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            QCOMPARE(entry.readAll().contains("Hidden=true"), yes);
        } else {
            qInfo("no autostart backend here: the exit handler stands for the end");
        }
    }

    void pageTitleCommandClosesThenAsks()
    {
        frmMain note;
        const NoteControls ui(note);
        prepare(note);
        showNote(note);
        ui.mnuInfo->trigger();
        QPointer<frmHelp> help = openHelpWindow();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));

        QString captionAtQuestion;
        bool helpShownAtQuestion = true;
        // Records the caption and the visibility of help as they were when the question came.
        m_prompter->onAsk = [&] {
            helpShownAtQuestion = help && help->isVisible();
            captionAtQuestion = help ? help->windowTitle() : QStringLiteral("(gone)");
        };
        m_prompter->answerYes = false;
        QVERIFY(clickLink(help->Octl, QStringLiteral("nolongeruse.htm")));

        QTRY_COMPARE(m_prompter->shown, QStringList{LeaveQuestion});
        // The page's title had already become the caption before the window was hidden and the
        // question asked.
        QCOMPARE(captionAtQuestion, QStringLiteral("CMD_NOLONGERUSE"));
        QVERIFY(!helpShownAtQuestion);
        QTRY_VERIFY(help.isNull());
        QCOMPARE(m_exits, 0);
        QVERIFY(note.isVisible());

        // Answering Yes from the page ends the program.
        ui.mnuHelp->trigger();
        help = openHelpWindow();
        QVERIFY(help);
        m_prompter->answerYes = true;
        // Navigating straight to the page has the same effect as clicking its link.
        help->Navigate(ProgramFolder::file(QStringLiteral("help/nolongeruse.htm")));
        QTRY_COMPARE(m_exits, 1);
        QTRY_VERIFY(help.isNull());
    }

    void restoreEvent()
    {
        // The tray reports itself available for this test.
        TrayIcon::setAvailabilityProbe([] { return true; });
        frmMain note;
        const NoteControls ui(note);
        prepare(note);
        showNote(note);
        m_now += frmMain::SplashSeconds; // the start-up credit picture goes
        QTRY_VERIFY(!ui.picSplash->isVisible());
        note.setWindowState(Qt::WindowMinimized);
        note.hide();
        m_player->played.clear();

        emit ui.UCTrayIcon1->restoreRequested();
        // The restore time anchors the one-second span checked below.
        const double restoredAt = m_now;
        QVERIFY(note.isVisible());
        QVERIFY(!(note.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)));
        // Each restore plays the alert sound once.
        QCOMPARE(m_player->played, QStringList{QStringLiteral("newalert.wav")});
        QTRY_VERIFY(ui.picSplash->isVisible());
        // Typed keys go to Picture1 once the note is the active window.
        QCOMPARE(note.focusWidget(), ui.Picture1);
        // The stored window state is "0" after a restore.
        QCOMPARE(SettingsStore::Get(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("?")),
                 QStringLiteral("0"));
        // The credit picture stays for one second from the restore: still
        // there at a tick just before it ends, gone at the first tick after.
        m_now = restoredAt + 1 - 1.0 / 1024;
        QSignalSpy ticks(ui.Timer2, &QTimer::timeout);
        // Waits for one real tick of Timer2 while the fake clock reads just short of the end of
        // the span.
        QVERIFY(ticks.wait());
        QVERIFY(ui.picSplash->isVisible());
        m_now = restoredAt + 1;
        QTRY_VERIFY(!ui.picSplash->isVisible());

        // Again while already shown: the same steps run.
        emit ui.UCTrayIcon1->restoreRequested();
        // The second restore plays the sound a second time.
        QCOMPARE(m_player->played.size(), 2);
        QTRY_VERIFY(ui.picSplash->isVisible());
    }

    // While an application-modal dialog is up, a tray restore neither shows the note nor plays a
    // sound, and a tray menu request opens no popup; instead the dialog becomes the active window.
    void trayEventsWhileModalGoToIt()
    {
        TrayIcon::setAvailabilityProbe([] { return true; });
        frmMain note;
        prepare(note);
        note.hide();
        QDialog question;
        question.setWindowModality(Qt::ApplicationModal);
        question.show();
        QVERIFY(QTest::qWaitForWindowExposed(&question));
        QCOMPARE(QApplication::activeModalWidget(), &question);

        const NoteControls ui(note);
        emit ui.UCTrayIcon1->restoreRequested();
        QVERIFY(!note.isVisible());
        QVERIFY(m_player->played.isEmpty());

        MenuProbe probe;
        probe.arm();
        emit ui.UCTrayIcon1->menuRequested(QPoint(10, 10));
        QTRY_VERIFY(probe.ran);
        // A null popup means the probe ran while no menu was open.
        QCOMPARE(probe.popup, nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), &question);
    }

    void hideHotSpots_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QPoint>("press");
        // Places in the window, which shows the picture from its row 30 on.
        QTest::newRow("minimise, tray") << true << QPoint(265, 20);
        QTest::newRow("close, tray") << true << QPoint(300, 50);
        QTest::newRow("minimise, no tray") << false << QPoint(265, 20);
        QTest::newRow("close, no tray") << false << QPoint(300, 50);
    }

    // Either hot spot acts the same way. With a tray, the note is hidden, marked minimised and
    // stored as "1". Without a tray, it stays visible and is stored as "0".
    void hideHotSpots()
    {
        QFETCH(bool, tray);
        QFETCH(QPoint, press);
        QTemporaryDir folder;
        QVERIFY(ShapeFile::write(folder.filePath(QStringLiteral("menuskin_minbutton.dat")), square(258, 44, 14)));
        QVERIFY(ShapeFile::write(folder.filePath(QStringLiteral("menuskin_closebutton.dat")), square(294, 72, 14)));
        // The shapes are read from this folder. init resets the path for the next test.
        ProgramFolder::setPath(folder.path());
        TrayIcon::setAvailabilityProbe([tray] { return tray; });

        frmMain note;
        prepare(note);
        showNote(note);
        QTest::mousePress(&note, Qt::LeftButton, {}, press);
        QTest::mouseRelease(&note, Qt::LeftButton, {}, press);
        QCOMPARE(note.isVisible(), !tray);
        QCOMPARE(bool(note.windowState() & Qt::WindowMinimized), tray);
        QCOMPARE(SettingsStore::Get(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("?")),
                 tray ? QStringLiteral("1") : QStringLiteral("0"));
        // The menu is still there on the note's own surface.
        if (!tray) {
            MenuProbe probe;
            probe.arm();
            QTest::mousePress(&note, Qt::RightButton, {}, press);
            QVERIFY(probe.ran);
            QCOMPARE(probe.popup, NoteControls(note).mnuPopUp);
        }
    }

    void storedMinimisedState_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }

    // A stored Window value of "1" brings the note back minimised only when a tray is available.
    void storedMinimisedState()
    {
        QFETCH(bool, tray);
        TrayIcon::setAvailabilityProbe([tray] { return tray; });
        SettingsStore::Save(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("1"));
        frmMain note;
        prepare(note);
        note.show();
        QCOMPARE(bool(note.windowState() & Qt::WindowMinimized), tray);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
