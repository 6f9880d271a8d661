#pragma once

#include <QtGlobal>

// The primary screen's size in twips (15 twips to the pixel), read anew at
// every call.
namespace Module3 {

qint32 ScreenWidthTwips();
qint32 ScreenHeightTwips();

} // namespace Module3

#include <QPoint>

namespace Module3 {
// The primary screen's top-left corner in the desktop's coordinates.
QPoint primaryOrigin();
} // namespace Module3
