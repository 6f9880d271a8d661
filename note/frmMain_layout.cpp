// The note window's controls, its start-up, its stored window state and the
// credit picture.
#include "note/frmMain.h"

#include "assets/Assets.h"
#include "note/ArrowButton.h"
#include "note/FocusPicture.h"
#include "note/NoteAccessibility.h"
#include "note/NoteButton.h"
#include "note/PopupMenu.h"
#include "platform/Dialogs.h"
#include "platform/Module1.h"
#include "platform/Module3.h"
#include "platform/ProgramFolder.h"
#include "platform/TrayIcon.h"
#include "platform/WindowHints.h"
#include "settings/MessageList.h"
#include "settings/SettingsStore.h"
#include "settings/modRegistry.h"
#include "shapes/clsHotSpots.h"
#include "shapes/clsVorm.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

const QLatin1String NotePicture("note.png");
const QLatin1String SplashPicture("splash.png");
const QLatin1String MinPicture("minmover.png");
const QLatin1String MaxPicture("maxmover.png");
const QLatin1String ClosePicture("closemover.png");
const QLatin1String MovePicture("movemover.png");
const QLatin1String IconPicture("icons/notavo-16.png"); // Image1 at pixel ratio 1

QFont sansFont(int pixelSize, bool bold, bool italic)
{
    QFont font;
    // The note was laid out for a narrow sans-serif; Liberation Sans keeps
    // its metrics where the original face is missing.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QLabel *hiddenPicture(QWidget *parent, const QString &name, const QPixmap &pixmap, int x, int y)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(pixmap);
    label->move(x, y);
    label->resize(pixmap.deviceIndependentSize().toSize());
    label->hide();
    return label;
}

QLabel *hiddenPicture(QWidget *parent, const QString &name, const QString &file, int x, int y)
{
    QLabel *label = hiddenPicture(parent, name, Assets::pixmap(file, parent->devicePixelRatioF()), x, y);
    // Drawn again at every size of the note.
    label->setProperty("pictureFile", file);
    return label;
}

} // namespace

QStringList frmMain::pictureFiles()
{
    return {NotePicture, SplashPicture, MinPicture, MaxPicture, ClosePicture, MovePicture, IconPicture};
}

frmMain::frmMain(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Notavo"));
    resize(320, 200 - PictureRowsAbove);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // An alpha channel, clear outside the outline: compositors that draw X
    // windows whole (ignoring the shape) or keep the first frame outside it
    // show what is behind the note there. The shape still cuts the input,
    // and is all a window manager without a compositor uses.
    WindowHints::clearOutsideShape(this);

    const qreal dpr = devicePixelRatioF();
    m_notePicture = Assets::pixmap(NotePicture, dpr);

    m_clock = [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    m_exit = [] { QCoreApplication::exit(0); };

    createControls();
    createMenu();
    createReminderControls();
    WindowHints::keepOffTaskLists(this);
    WindowHints::keepMovable(this);

    static const bool accessible = [] {
        QAccessible::installFactory(NoteAccessibility::factory);
        return true;
    }();
    Q_UNUSED(accessible);
}

frmMain::~frmMain()
{
    // Shapes made after the note is gone must not ask it for its frame.
    clsVorm::setFrameProvider({});
}

void frmMain::createControls()
{
    const qreal dpr = devicePixelRatioF();

    labMessageCount = new QLabel(QStringLiteral("Title"), this);
    labMessageCount->setObjectName(QStringLiteral("labMessageCount"));
    labMessageCount->setGeometry(48, 40, 177, 17);
    labMessageCount->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    labMessageCount->setTextFormat(Qt::PlainText);
    labMessageCount->setFont(sansFont(11, false, true));

    labMessage =
        new QLabel(QStringLiteral("Hallo dit is een mededeling, morgen moet de monitor gekocht worden.."), this);
    labMessage->setObjectName(QStringLiteral("labMessage"));
    labMessage->setGeometry(33, 56, 192, 81);
    labMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The user's text exactly as typed: no markup, no access keys.
    labMessage->setTextFormat(Qt::PlainText);
    labMessage->setWordWrap(true);
    labMessage->setFont(sansFont(16, true, false));

    picSplash = new FocusPicture(this);
    picSplash->setObjectName(QStringLiteral("picSplash"));
    picSplash->setGeometry(33, 56, 192, 81);
    picSplash->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picSplash->setPixmap(Assets::pixmap(SplashPicture, dpr));
    picSplash->setProperty("pictureFile", QString(SplashPicture));
    picSplash->setFocusPolicy(Qt::StrongFocus);
    picSplash->setAccessibleName(QStringLiteral("Credit picture"));

    btnMoveUp = new ArrowButton(ArrowButton::Up, QStringLiteral("5"), this);
    btnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
    btnMoveUp->setGeometry(224, 56, 17, 19);
    btnMoveUp->setAccessibleName(QStringLiteral("Previous message"));

    btnMoveDown = new ArrowButton(ArrowButton::Down, QStringLiteral("6"), this);
    btnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));
    btnMoveDown->setGeometry(224, 118, 17, 19);
    btnMoveDown->setAccessibleName(QStringLiteral("Next message"));

    btnEdit = new NoteButton(QStringLiteral("Edit"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setGeometry(40, 136, 105, 19);
    btnEdit->setFont(sansFont(11, false, false));

    // The keyboard sink: first in the tab order, cut away by the outline.
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, 0, 25, 25);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    // What a screen reader names while the keys go to the note.
    Picture1->setAccessibleName(QStringLiteral("Note"));

    picMinMover = hiddenPicture(this, QStringLiteral("picMinMover"), MinPicture, 136, 168);
    picMaxMover = hiddenPicture(this, QStringLiteral("picMaxMover"), MaxPicture, 152, 168);
    picCloseMover = hiddenPicture(this, QStringLiteral("picCloseMover"), ClosePicture, 176, 168);
    picMoveMover = hiddenPicture(this, QStringLiteral("picMoveMover"), MovePicture, 192, 144);
    Image1 = hiddenPicture(this, QStringLiteral("Image1"), Assets::noteIconPixmap(16, dpr), 232, 0);
    picMinMover->setAccessibleName(QStringLiteral("Minimise button, lit"));
    picMaxMover->setAccessibleName(QStringLiteral("Help button, lit"));
    picCloseMover->setAccessibleName(QStringLiteral("Close button, lit"));
    picMoveMover->setAccessibleName(QStringLiteral("Move arrows, lit"));
    Image1->setAccessibleName(QStringLiteral("Notavo icon"));

    // Moves over a control do not reach the note's own surface, so a
    // highlight stays until the pointer is back over the picture.
    for (QWidget *child : std::initializer_list<QWidget *>{labMessageCount, labMessage, picSplash, btnMoveUp,
                                                           btnMoveDown, btnEdit, Picture1})
        child->setAttribute(Qt::WA_NoMousePropagation);

    // Placed above on the picture; the window shows the picture from its sheet on.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->move(fromPicture(child->pos()));

    rememberNaturalLayout();

    setTabOrder(Picture1, btnMoveUp);
    setTabOrder(btnMoveUp, btnMoveDown);
    setTabOrder(btnMoveDown, btnEdit);
    setTabOrder(btnEdit, picSplash);

    for (QWidget *receiver : std::initializer_list<QWidget *>{labMessageCount, labMessage, picSplash, Picture1})
        receiver->installEventFilter(this);

    connect(btnMoveUp, &QPushButton::clicked, this, &frmMain::btnMoveUp_Click);
    connect(btnMoveDown, &QPushButton::clicked, this, &frmMain::btnMoveDown_Click);
    connect(btnEdit, &QPushButton::clicked, this, &frmMain::btnEdit_Click);

    UCTrayIcon1 = new TrayIcon(this);
    UCTrayIcon1->setObjectName(QStringLiteral("UCTrayIcon1"));
    connect(UCTrayIcon1, &TrayIcon::restoreRequested, this, &frmMain::UCTrayIcon1_Restore);
    connect(UCTrayIcon1, &TrayIcon::menuRequested, this, &frmMain::UCTrayIcon1_Menu);
    connect(UCTrayIcon1, &TrayIcon::availabilityChanged, this, &frmMain::trayAvailabilityChanged);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    // Runs only while the credit picture waits to go, so an idle note never wakes.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, &frmMain::Timer2_Timer);
}

void frmMain::createMenu()
{
    mnuPopUp = new PopupMenu(QStringLiteral("PopUp"), this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    const auto item = [this](const char *name, const QString &caption) {
        QAction *action = mnuPopUp->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    mnuBewerkBerichten = item("mnuBewerkBerichten", QStringLiteral("Edit messages"));
    mnuHelp = item("mnuHelp", QStringLiteral("Help"));
    mnuInfo = item("mnuInfo", QStringLiteral("Info"));
    mnuSep = mnuPopUp->addSeparator();
    mnuSep->setObjectName(QStringLiteral("mnuSep"));
    mnuQuit = item("mnuQuit", QStringLiteral("No longer use program"));

    connect(mnuBewerkBerichten, &QAction::triggered, this, &frmMain::mnuBewerkBerichten_Click);
    connect(mnuHelp, &QAction::triggered, this, &frmMain::mnuHelp_Click);
    connect(mnuInfo, &QAction::triggered, this, &frmMain::mnuInfo_Click);
    connect(mnuQuit, &QAction::triggered, this, &frmMain::LeaveCommand);
}

void frmMain::Load()
{
    // The note alone may move a settings file it cannot read out of the way,
    // as it starts, and says so; commands leave the user's file alone.
    SettingsStore::allowSettingAside();
    loadNoteSize();
    // Placement: the whole window against the primary screen's right edge,
    // the sheet against its top edge.
    const QPoint origin = Module3::primaryOrigin();
    const double leftTwips = Module3::ScreenWidthTwips() - frameGeometry().width() * Module3::TwipsPerPixel;
    placeWindow(QPoint(origin.x() + int(std::nearbyint(leftTwips / Module3::TwipsPerPixel)), origin.y()));
    watchScreens();

    hotspots = new clsHotSpots(this);
    connect(hotspots, &clsHotSpots::Change, this, &frmMain::hotspots_Change);

    // The frame offsets of the outline come from this window's real frame;
    // the shapes are drawn on the picture, which begins above the window.
    clsVorm::setFrameProvider([this] { return geometry().topLeft() - frameGeometry().topLeft() + pictureOrigin(); });
    WindowShape = std::make_unique<clsVorm>();
    WindowShape->Laad(ProgramFolder::file(QStringLiteral("menuskin.dat")));

    registerHotSpots();
    ApplyWindowShape();
    Module1::SetTopmost(this, true);
    Dragging = false;

    MessageIndex = MessageList::shownNumber();
    LoadMessages();
    ShowMessage();

    switch (MessageList::windowState()) {
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    default:
        setWindowState(Qt::WindowNoState);
        break;
    }

    Picture1->setFocus();
    setSplashFor(SplashSeconds);

    // Queued: show() follows Load(), so this runs once the window is mapped.
    QMetaObject::invokeMethod(this, &frmMain::finishStartUp, Qt::QueuedConnection);
}

void frmMain::finishStartUp()
{
    modRegistry::RegisterAutostart(QCoreApplication::applicationFilePath().toStdString());
    setUpTrayIcon();
    // Only window lists show it (the note has no taskbar button); decoding its
    // four sizes and handing them to the display can wait for the first frame.
    setWindowIcon(Assets::noteIcon());
    tellAboutTheStore();
    // What fell due while no note ran comes forward now, marked with its time.
    checkReminders();
}

void frmMain::tellAboutTheStore()
{
    // A settings file set aside or refused: said once, with where it is.
    const QString notice = SettingsStore::takeNotice();
    if (!notice.isEmpty())
        Dialogs::message(this, notice);
}

QRect frmMain::sinkFocusFrame() const
{
    const QRect natural = m_naturalGeometry.value(labMessageCount).united(m_naturalGeometry.value(labMessage));
    return sized(natural.adjusted(-2, -2, 1, 1));
}

void frmMain::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
}

void frmMain::setExitHandler(std::function<void()> exitHandler)
{
    m_exit = std::move(exitHandler);
}

double frmMain::now() const
{
    return m_clock();
}

void frmMain::setSplashFor(double seconds)
{
    SplashUntil = now() + seconds;
    Timer2->start();
}

void frmMain::Timer2_Timer()
{
    const bool pending = now() - SplashUntil < 0;
    picSplash->setVisible(pending);
    if (!pending)
        Timer2->stop();
}

void frmMain::storeWindowState()
{
    qint16 state = 0;
    if (windowState() & Qt::WindowMinimized)
        state = 1;
    else if (windowState() & Qt::WindowMaximized)
        state = 2;
    MessageList::keepWindowState(state);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    storeWindowState();
}

void frmMain::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A hidden note is in the tray whatever the window manager reports for
    // it later (it may answer the minimise after the window is gone).
    if (event->type() == QEvent::WindowStateChange && isVisible())
        storeWindowState();
}

void frmMain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Outside the outline the window stays fully transparent.
    const QRegion outline = mask();
    if (!outline.isEmpty())
        painter.setClipRegion(outline);
    painter.translate(sizedPictureOrigin());
    painter.drawPixmap(0, 0, m_notePicture);
    if (!m_layer.isNull())
        painter.drawImage(0, 0, m_layer);
    if (m_sinkFocusShown) {
        painter.resetTransform(); // the frame is placed in the window, not on the picture
        // Picture1 lies where the outline cuts the window away: its focus
        // shows as a dotted frame around the count line and the message.
        const int width = qMax(1, qRound(scale()));
        painter.setPen(QPen(Qt::black, width, Qt::DotLine));
        const QRect frame = sinkFocusFrame();
        painter.drawRect(QRectF(frame).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
    }
}
