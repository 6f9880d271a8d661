#pragma once

#include <QPoint>
#include <QtGlobal>

// The primary screen's size in twips and its place, read anew at every call.
namespace Module3 {

// Qt's device-independent pixels are the documented pixels at this many
// twips each, on every display.
constexpr double TwipsPerPixel = 15.0;

qint32 ScreenWidthTwips();
qint32 ScreenHeightTwips();

// The primary screen's top-left corner in the desktop's coordinates.
QPoint primaryOrigin();

} // namespace Module3
