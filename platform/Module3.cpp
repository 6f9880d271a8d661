/*
 * Converts the primary screen's pixel size to twips and reports its origin, reading the screen
 * anew at each call.
 */
#include "platform/Module3.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Module3 {

namespace {
QSize primarySize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the size is empty, so both twip values are 0.
    return screen ? screen->geometry().size() : QSize();
}
} // namespace

qint32 ScreenWidthTwips()
{
    return qint32(std::nearbyint(primarySize().width() * TwipsPerPixel));
}

qint32 ScreenHeightTwips()
{
    return qint32(std::nearbyint(primarySize().height() * TwipsPerPixel));
}

QPoint primaryOrigin()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

} // namespace Module3
