// The painted buttons on the note picture: they light up with a highlight and
// a sound as the pointer enters them, and act when pressed.
#include "note/frmMain.h"

#include "note/HotSpotTable.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"
#include "shapes/clsHotSpots.h"

#include <QLabel>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// In the order they are tested: the first added wins where shapes overlap.
// clang-format off
const HotSpotRow Rows[] = {
    // name         shape file                  lit picture      place      sound             spoken      action
    {"minbutton",   "menuskin_minbutton.dat",   "picMinMover",   {257, 44}, "xOpen.wav",      "Minimise", SpotAction::MinimiseToTray},
    {"helpbutton",  "menuskin_maxbutton.dat",   "picMaxMover",   {275, 52}, "xSelect1.wav",   "Help",     SpotAction::ShowHelp},
    {"closebutton", "menuskin_closebutton.dat", "picCloseMover", {296, 72}, "xSelect2.wav",   "Close",    SpotAction::MinimiseToTray},
    {"movebutton",  "menuskin_movebutton.dat",  "picMoveMover",  {9, 160},  "wave(kort).wav", "Move",     SpotAction::Drag},
};
// clang-format on

qint16 toPixel16(double v)
{
    const double r = std::nearbyint(v);
    return qint16(qBound<double>(std::numeric_limits<qint16>::min(), r, std::numeric_limits<qint16>::max()));
}

} // namespace

namespace HotSpotTable {

const HotSpotRow *find(const QString &name)
{
    for (const HotSpotRow &row : Rows)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

} // namespace HotSpotTable

void frmMain::registerHotSpots()
{
    for (const HotSpotRow &row : Rows)
        hotspots->Add(ProgramFolder::file(QLatin1String(row.shapeFile)), QLatin1String(row.name));
}

const clsHotSpots *frmMain::hotSpots() const
{
    return hotspots;
}

void frmMain::Form_MouseMove(QPointF onPicture)
{
    if (hotspots)
        hotspots->SetCursorAt(toPixel16(onPicture.x()), toPixel16(onPicture.y()));
}

void frmMain::Form_MouseDown(QPointF onPicture)
{
    pressHotSpot(hotspots ? hotspots->CheckOp(toPixel16(onPicture.x()), toPixel16(onPicture.y())) : QString());
}

void frmMain::pressHotSpot(const QString &naam)
{
    // Off every spot the press lands on the plain paper, which drags.
    const HotSpotRow *row = HotSpotTable::find(naam);
    switch (row ? row->action : SpotAction::Drag) {
    case SpotAction::MinimiseToTray:
        minimiseToTray();
        break;
    case SpotAction::ShowHelp:
        showHelp(QStringLiteral("index.htm"));
        break;
    case SpotAction::Drag:
        BeginDrag();
        break;
    }
}

void frmMain::hotspots_Change(const QString &vormnaam)
{
    clearLayer();
    if (const HotSpotRow *row = HotSpotTable::find(vormnaam)) {
        // Every row's picture is lit by the tests; a name that finds none
        // lights nothing rather than end the program.
        const auto *picture = findChild<QLabel *>(QLatin1String(row->highlight), Qt::FindDirectChildrenOnly);
        Q_ASSERT(picture);
        if (picture)
            paintOnLayer(picture, row->place.x(), row->place.y());
        Sound::play(QLatin1String(row->sound));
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
    painter.drawPixmap(qRound(x * scale()), qRound(y * scale()), picture->pixmap());
    painter.end();
    update();
}
