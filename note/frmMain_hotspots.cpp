// The painted buttons on the note picture: they light up with a highlight and
// a sound as the pointer enters them, and act when pressed.
#include "note/frmMain.h"

#include "help/frmHelp.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"
#include "shapes/clsHotSpots.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

struct Spot
{
    const char *name;
    const char *file;
    QLabel *frmMain::*picture;
    QPoint place;
    const char *sound;
};

// In the order they are tested: the first added wins where shapes overlap.
const Spot Spots[] = {
    {"minbutton", "menuskin_minbutton.dat", &frmMain::picMinMover, {257, 44}, "xOpen.wav"},
    {"helpbutton", "menuskin_maxbutton.dat", &frmMain::picMaxMover, {275, 52}, "xSelect1.wav"},
    {"closebutton", "menuskin_closebutton.dat", &frmMain::picCloseMover, {296, 72}, "xSelect2.wav"},
    {"movebutton", "menuskin_movebutton.dat", &frmMain::picMoveMover, {9, 160}, "wave(kort).wav"},
};

qint16 toPixel16(double v)
{
    const double r = std::nearbyint(v);
    return qint16(qBound<double>(std::numeric_limits<qint16>::min(), r, std::numeric_limits<qint16>::max()));
}

} // namespace

void frmMain::registerHotSpots()
{
    for (const Spot &spot : Spots)
        hotspots->Add(ProgramFolder::file(QLatin1String(spot.file)), QLatin1String(spot.name));
}

void frmMain::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF onPicture = event->position() - pictureOrigin();
    Form_MouseMove(onPicture.x(), onPicture.y());
}

void frmMain::mousePressEvent(QMouseEvent *event)
{
    const QPointF onPicture = event->position() - pictureOrigin();
    Form_MouseDown(event->button(), onPicture.x(), onPicture.y());
    event->accept();
}

void frmMain::Form_MouseMove(double x, double y)
{
    if (Dragging || !hotspots)
        return;
    hotspots->SetCursorAt(toPixel16(x), toPixel16(y));
}

void frmMain::Form_MouseDown(Qt::MouseButton button, double x, double y)
{
    if (button == Qt::RightButton) {
        openPopupMenu();
        return;
    }
    pressHotSpot(hotspots ? hotspots->CheckOp(toPixel16(x), toPixel16(y)) : QString());
}

void frmMain::pressHotSpot(const QString &naam)
{
    if (naam == QLatin1String("movebutton")) {
        BeginDrag();
    } else if (naam == QLatin1String("minbutton") || naam == QLatin1String("closebutton")) {
        minimiseToTray();
    } else if (naam == QLatin1String("helpbutton")) {
        showHelp(QStringLiteral("index.htm"));
    } else {
        BeginDrag();
    }
}

void frmMain::hotspots_Change(const QString &vormnaam)
{
    clearLayer();
    for (const Spot &spot : Spots) {
        if (vormnaam == QLatin1String(spot.name)) {
            paintOnLayer(this->*spot.picture, spot.place.x(), spot.place.y());
            Sound::play(QLatin1String(spot.sound));
            return;
        }
    }
}

// The layer is empty most of the time: it only exists while something is
// painted on it, so an idle note does not hold a window-sized image.
void frmMain::clearLayer()
{
    m_layer = QImage();
    update();
}

void frmMain::paintOnLayer(const QLabel *picture, int x, int y)
{
    if (m_layer.isNull()) {
        const qreal dpr = devicePixelRatioF();
        // The layer lies over the whole picture, in the picture's coordinates.
        m_layer = QImage((m_notePicture.deviceIndependentSize() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(dpr);
        m_layer.fill(Qt::transparent);
    }
    QPainter painter(&m_layer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(x, y, picture->pixmap());
    painter.end();
    update();
}
