#pragma once

#include "settings/MessageList.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QWheelEvent;
class TrayIcon;
class WallClockTimer;
class clsHotSpots;
class clsVorm;
class frmHelp;

// The note: a frameless, always-on-top window drawn as a sheet of yellow paper
// cut to its outline. One class, its behaviour split into files by concern:
//   frmMain_layout.cpp    controls, start-up, window state, credit picture
//   frmMain_input.cpp     where presses, releases, moves and keys go
//   frmMain_messages.cpp  the message table, its display and the arrows
//   frmMain_drag.cpp      the outline and dragging
//   frmMain_hotspots.cpp  painted buttons that light up and act
//   frmMain_menu.cpp      pop-up menu, tray icon, help pages and leaving
//   frmMain_keys.cpp      typed command word
//   frmMain_edit.cpp      opening the message editor
//   frmMain_remote.cpp    the note's commands and reads for callers outside the window
//   frmMain_size.cpp      the note's size
// Its controls carry their names as object names.
class frmMain : public QWidget
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The pictures the note shows from its first frame on, for decoding ahead
    // (see Assets::preload).
    static QStringList pictureFiles();

    // Start-up: everything the first showing of the note needs. What it does
    // not need (tray icon, window icon, logon entry) follows from the event
    // loop, once the window is on its way to the screen.
    void Load();

    // The note's own commands for callers outside the window (the session
    // bus, the command line): the tray's restore event, the minimise spot
    // (false, and nothing done, without a notification area to come back
    // from), the arrows.
    void restoreFromTray();
    bool hideToTray();
    void showNextMessage();
    void showPreviousMessage();
    // On screen: shown and not minimised to the tray.
    bool isShownOnScreen() const;
    // Reads the list and the message number from the store again and shows
    // them; nothing happens when they match what is on show. True when the
    // note changed.
    bool followStore();
    // The list on show, oldest first, and the number of the message shown
    // (1 for the first; 0 with an empty list).
    QStringList shownMessages() const;
    int shownMessageNumber() const;
    // Reads the list from the store again and shows the message with that
    // number, held inside the list as the arrows hold it.
    void showStoredMessage(int number);

    // The painted buttons as screen readers present them: the spots, and a
    // press on one by its name. An unknown name starts a drag as a press on
    // the plain paper does. No spots before Load().
    const clsHotSpots *hotSpots() const;
    void pressHotSpot(const QString &naam);

    // Seams for tests: a monotonic clock in seconds, and how the process ends.
    void setClock(std::function<double()> clock);
    // Seam for tests: the wall clock that reminders are planned on.
    void setWallClock(std::function<QDateTime()> clock);
    // Looks at the reminders now: one that fell due comes forward, a waiting
    // one sounds again when its time has come, and the next wake is planned.
    // The wall-clock timer calls it; tests call it after moving their clock.
    void checkReminders();
    // The message whose reminder fell due and waits, and since when; empty
    // and invalid when none waits.
    QString dueMessage() const { return m_dueMessage; }
    QDateTime dueSince() const { return m_dueSince; }
    // The moment the note wakes for next; invalid when nothing is planned.
    QDateTime plannedWake() const { return m_plannedWake; }
    void setExitHandler(std::function<void()> exitHandler);
    // The keys kept for the command word, oldest first: nothing on screen
    // shows them.
    const QString &typedKeys() const { return TypedKeys; }

    static constexpr int SplashSeconds = 3;

    // The note's size in percent, one of NoteSize::steps(): the whole note
    // scales at once, its top-right corner staying where it is, and the
    // size is kept for the next start. False, and nothing done, for a size
    // not among the steps.
    int noteSize() const;
    bool setNoteSize(int percent);
    // A rectangle given on the natural note picture, in the window at the
    // note's size; a window point as a point of the natural note picture.
    QRect onWindow(const QRect &onNaturalPicture) const;
    QPointF toNaturalPicture(QPointF windowPoint) const;

    // The note picture's top rows, white above the sheet, lie above the
    // window: the window begins where the sheet begins, so window managers
    // that keep windows on the screen leave no gap above it. Places on the
    // note (controls, outline, hot spots, highlights) are given on the
    // picture; pictureOrigin() is where the picture's (0, 0) lies in the window.
    static constexpr int PictureRowsAbove = 30;
    static constexpr QPoint pictureOrigin() { return QPoint(0, -PictureRowsAbove); }
    static QPoint toPicture(QPoint windowPoint) { return windowPoint - pictureOrigin(); }
    static QPoint fromPicture(QPoint picturePoint) { return picturePoint + pictureOrigin(); }

signals:
    // After every showing of a message: the list or the message on show may differ.
    void messageShown();
    // A reminder fell due: the note came forward with message number.
    void reminderDue(int number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // frmMain_layout.cpp
    void createControls();
    void createMenu();
    void storeWindowState();
    void setSplashFor(double seconds);
    void finishStartUp();
    // Tells the user, once, what became of a settings file the store could not use.
    void tellAboutTheStore();
    void Timer2_Timer();
    double now() const;

    // frmMain_messages.cpp: the message table (entries 1..MessageCount are
    // the messages).
    void LoadMessages();
    void ShowMessage();
    // ShowMessage without keeping the number: what following the store shows.
    void displayMessage();
    void btnMoveUp_Click();
    void btnMoveDown_Click();

    // frmMain_drag.cpp
    void ApplyWindowShape();
    void BeginDrag();
    void endDrag();
    void Timer1_Timer();
    bool handDragToWindowManager();
    void watchScreens();
    // Puts the note back inside the primary screen, by the limits of a drag.
    void keepInsidePrimaryScreen();
    // One step of a drag (or none): the note follows the pointer, held inside
    // the primary screen.
    void moveInsidePrimary(bool dragging);
    // Moves the window, frame included, and notes where it was sent.
    void placeWindow(QPoint place);
    // The window's top-left corner, frame included, where it is or is about
    // to be: what a drag or a new size starts from.
    QPoint framePlace();

    // frmMain_size.cpp: places on the note are given at its natural size
    // (100 %); these give them at the note's size.
    qreal scale() const;
    QPoint sizedPictureOrigin() const;
    QRect sized(const QRect &natural) const;
    QPixmap sizedPicture(const QString &name) const;
    void rememberNaturalLayout();
    // At start: the stored size.
    void loadNoteSize();
    void applySize();
    // Ctrl+plus, Ctrl+minus and Ctrl+0: true when the key changed the size
    // (it then goes no further).
    bool sizeKey(const QKeyEvent *event);
    // Ctrl + wheel: true when it was one (the wheel then goes no further).
    bool sizeWheel(QWheelEvent *event);

    // frmMain_hotspots.cpp
    void registerHotSpots();
    // The pointer at a place on the note picture, in pixels.
    void Form_MouseMove(QPointF onPicture);
    void Form_MouseDown(QPointF onPicture);
    void hotspots_Change(const QString &vormnaam);
    void clearLayer();
    void paintOnLayer(const QLabel *picture, int x, int y);
    void minimiseToTray();

    // frmMain_menu.cpp
    void setUpTrayIcon();
    // at: the screen point of the press or the place a tray asked for.
    void openPopupMenu(const QPoint &at);
    void openPopupMenuFromKeyboard();
    void showHelp(const QString &page);
    void mnuBewerkBerichten_Click();
    void mnuHelp_Click();
    void mnuInfo_Click();
    // The leave command "No longer use program".
    void LeaveCommand();
    void UCTrayIcon1_Restore();
    void UCTrayIcon1_Menu(const QPoint &at);
    void trayAvailabilityChanged(bool available);
    bool bringModalForward();

    // frmMain_keys.cpp
    void keyDown(const QKeyEvent *event);
    void CheckTypedCommands();
    void showSinkFocus(QEvent *event);
    QRect sinkFocusFrame() const;

    // frmMain_edit.cpp
    void btnEdit_Click();

    // frmMain_reminders.cpp
    void createReminderControls();
    QDateTime wallNow() const;
    void planReminders();
    void bringForward(int number, const QDateTime &since);
    // The user reacted to the reminder on show (a click, an arrow, Edit).
    void acknowledgeReminder();
    enum class Snooze { TenMinutes, OneHour, Tomorrow };
    void snoozeReminder(Snooze later);
    // The message that waited, no longer waiting: mark and alerts gone.
    QString endDue();
    void showDueMark();
    // Show the next message every so often, unless the user is busy with the note.
    void rotate(const QDateTime &now);
    bool rotationPaused() const;

    // Members named as the rest of the program knows them.
    clsHotSpots *hotspots = nullptr;
    std::unique_ptr<clsVorm> WindowShape;
    std::array<QString, MessageList::MaxMessages + 1> Messages;
    qint32 MessageCount = 0;
    qint32 MessageIndex = 0;
    bool Dragging = false;
    qint32 DragX = 0;
    qint32 DragY = 0;
    double SplashUntil = 0; // on the monotonic clock, in seconds
    QString TypedKeys;

    // Controls, also reachable by object name.
    QLabel *labMessageCount = nullptr;
    QLabel *labMessage = nullptr;
    QLabel *picSplash = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    QPushButton *btnEdit = nullptr;
    QFrame *Picture1 = nullptr;
    QLabel *picMinMover = nullptr;
    QLabel *picMaxMover = nullptr;
    QLabel *picCloseMover = nullptr;
    QLabel *picMoveMover = nullptr;
    QLabel *Image1 = nullptr;
    TrayIcon *UCTrayIcon1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QMenu *mnuPopUp = nullptr;
    QAction *mnuBewerkBerichten = nullptr;
    QAction *mnuHelp = nullptr;
    QAction *mnuInfo = nullptr;
    QAction *mnuSep = nullptr;
    QAction *mnuQuit = nullptr;
    QLabel *labDue = nullptr;
    QAction *mnuSnooze10 = nullptr;
    QAction *mnuSnooze60 = nullptr;
    QAction *mnuSnoozeTomorrow = nullptr;
    QAction *mnuSnoozeSep = nullptr;

    // The help window while it is open.
    QPointer<frmHelp> helpWindow;

    QPixmap m_notePicture;
    QImage m_layer; // the persistent drawing layer over the note picture
    int m_appliedShapeRevision = -1;
    QMetaObject::Connection m_primaryWatch;
    // The drag on: where the window was when it began, whether it has left
    // that place since, and since when the note has been moving it.
    QPoint m_dragStart;
    bool m_dragArrived = false;
    QElapsedTimer m_dragMovesSent;
    QPoint m_dragPlace;                 // where the note last put its window, frame included
    std::optional<QPoint> m_placeAsked; // where the note last sent its window
    int m_sizePercent = 100;
    int m_wheelTurned = 0; // of the wheel with Ctrl held, not yet a whole step
    QHash<QWidget *, QRect> m_naturalGeometry;
    QHash<QWidget *, int> m_naturalFontPixels;
    bool m_sinkFocusShown = false; // Picture1 holds the focus, reached by the keyboard
    bool m_keyboardMenuPending = false;
    std::function<double()> m_clock;
    std::function<QDateTime()> m_wallClock;
    WallClockTimer *m_reminderTimer = nullptr; // made when there is something to wake for
    QDateTime m_plannedWake;
    QString m_dueMessage;
    bool m_dueFromSnooze = false;
    QDateTime m_dueSince;
    int m_alertsLeft = 0;
    QDateTime m_nextAlert;
    qint32 m_rotationSeconds = 0; // 0: off
    QDateTime m_nextRotation;
    std::function<void()> m_exit;
};
