// The note's outline and dragging it over the screen.
#include "note/frmMain.h"

#include "note/DragStep.h"
#include "platform/Module3.h"
#include "platform/WindowHints.h"
#include "shapes/clsVorm.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

void frmMain::ApplyWindowShape()
{
    // The outline only changes when it is loaded again; rebuilding the region
    // every 10 ms of a drag would show the same.
    if (!WindowShape || WindowShape->revision() == m_appliedShapeRevision)
        return;
    m_appliedShapeRevision = WindowShape->revision();
    const QPoint origin = QPoint(WindowShape->frameX(), WindowShape->frameY()) - pictureOrigin() + sizedPictureOrigin();
    const QRegion region = WindowShape->CreatePolygonRegion(clsVorm::FillAlternate, scale(), origin);
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

void frmMain::BeginDrag()
{
    const QPoint cursor = QCursor::pos();
    DragX = cursor.x();
    DragY = cursor.y();
    Dragging = true;
    m_dragStart = WindowHints::placeOnScreen(this).value_or(geometry().topLeft());
    m_dragPlace = framePlace();
    m_dragArrived = false;
    m_dragMovesSent.invalidate();
    Timer1->start();
}

void frmMain::endDrag()
{
    Dragging = false;
    Timer1->stop();
}

void frmMain::Timer1_Timer()
{
    // A release can be lost: hiding the credit picture while it holds the
    // press takes the implicit grab with it. With no button down any more the
    // drag is over, or the note would stay stuck to the pointer.
    if (Dragging && QGuiApplication::mouseButtons() == Qt::NoButton) {
        endDrag();
        return;
    }

    ApplyWindowShape();

    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    if (!normal)
        return;
    if (Dragging && handDragToWindowManager())
        return;
    moveInsidePrimary(Dragging);
}

bool frmMain::handDragToWindowManager()
{
    // Some compositors (sway, weston) place X windows themselves and ignore
    // a program's own moves: the window never leaves where the drag began.
    // Such a drag goes on as the window manager's own move, where it offers
    // one. Where the note's moves take, the window has left its place long
    // before, so those drags stay the note's own, limits and all.
    constexpr int GraceMs = 300;
    if (m_dragArrived || WindowHints::placeOnScreen(this).value_or(geometry().topLeft()) != m_dragStart) {
        m_dragArrived = true;
        return false;
    }
    if (!m_dragMovesSent.isValid() || m_dragMovesSent.elapsed() < GraceMs)
        return false;
    QWindow *window = windowHandle();
    if (!window || !window->startSystemMove()) {
        m_dragArrived = true; // no such move here: the drag stays the note's own
        return false;
    }
    endDrag();
    return true;
}

void frmMain::moveInsidePrimary(bool dragging)
{
    const QPoint origin = Module3::primaryOrigin();
    const QRect frame = frameGeometry();
    // A drag goes on from where it put the note, not from where Qt last heard
    // the window is: the window system reports each place late, more so under
    // load, and a report from several steps back, or one in the coordinates
    // of the window manager's frame (0,0), put the note back there plus the
    // pointer's latest movement: it jumped, as far as the screen's left edge.
    const QPoint from = dragging ? m_dragPlace : framePlace();
    DragStep::Window window;
    window.left = (from.x() - origin.x()) * Module3::TwipsPerPixel;
    window.top = (from.y() - origin.y()) * Module3::TwipsPerPixel;
    window.width = frame.width() * Module3::TwipsPerPixel;
    window.height = frame.height() * Module3::TwipsPerPixel;
    DragStep::Screen screen;
    screen.widthTwips = Module3::ScreenWidthTwips();
    screen.heightTwips = Module3::ScreenHeightTwips();

    const DragStep::Result r = DragStep::step(window, screen, true, dragging, QCursor::pos(), QPoint(DragX, DragY));
    DragX = r.reference.x();
    DragY = r.reference.y();
    const QPoint place(origin.x() + int(std::nearbyint(r.left / Module3::TwipsPerPixel)),
                       origin.y() + int(std::nearbyint(r.top / Module3::TwipsPerPixel)));
    m_dragPlace = place;
    if (place != frame.topLeft()) {
        placeWindow(place);
        if (dragging && !m_dragMovesSent.isValid())
            m_dragMovesSent.start();
    }
}

void frmMain::placeWindow(QPoint place)
{
    m_placeAsked = place;
    move(place);
}

QPoint frmMain::framePlace()
{
    // Qt records a place it sends the window to at once. While no report of
    // the window system has replaced that record, it is where the window is
    // or is about to be: a window manager moves it a moment later, and until
    // then the window system itself still answers with the old place.
    const QPoint recorded = frameGeometry().topLeft();
    if (m_placeAsked == recorded)
        return recorded;
    // A report replaced it, and a report can be stale for good: under load,
    // the frame's corner (0,0) a window manager reported while reparenting
    // the note stayed Qt's record, and a drag begun from there jumped to the
    // screen's left edge at its first step. The window system knows.
    const QPoint frameOffset = recorded - geometry().topLeft();
    if (const std::optional<QPoint> place = WindowHints::placeOnScreen(this))
        return *place + frameOffset;
    return recorded;
}

void frmMain::keepInsidePrimaryScreen()
{
    // A hidden note is moved too, so it comes back on the screen.
    if (windowState() & Qt::WindowMaximized)
        return;
    // A drag on at this moment follows the pointer from here on, not from
    // where it was on the old screen.
    const QPoint cursor = QCursor::pos();
    DragX = cursor.x();
    DragY = cursor.y();
    moveInsidePrimary(false);
}

void frmMain::watchScreens()
{
    // The limits of a drag hold the note inside the primary screen; when that
    // screen changes size, moves, goes or another takes its place, the note
    // is put back inside it at once, so the next drag starts from where the
    // note is seen. Queued: Qt updates its screen list after announcing it.
    const auto recheck = [this] {
        QMetaObject::invokeMethod(this, &frmMain::keepInsidePrimaryScreen, Qt::QueuedConnection);
    };
    const auto follow = [this, recheck](QScreen *primary) {
        if (m_primaryWatch)
            disconnect(m_primaryWatch);
        if (primary)
            m_primaryWatch = connect(primary, &QScreen::geometryChanged, this, recheck);
        recheck();
    };
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, follow);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, recheck);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, recheck);
    if (QScreen *primary = QGuiApplication::primaryScreen())
        m_primaryWatch = connect(primary, &QScreen::geometryChanged, this, recheck);
}
