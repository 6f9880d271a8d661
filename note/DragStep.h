#pragma once

#include "platform/Module3.h"

#include <QPoint>

// One step of dragging the note, as a pure function: the window follows the
// pointer's movement since the last step and is held inside the screen.
// Places are in twips of the whole window, relative to the primary screen.
namespace DragStep {

struct Window
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct Screen
{
    qint32 widthTwips = 0;
    qint32 heightTwips = 0;
    double twipsPerPixelX = Module3::TwipsPerPixel;
    double twipsPerPixelY = Module3::TwipsPerPixel;
};

struct Result
{
    double left = 0;
    double top = 0;
    QPoint reference; // where the pointer was taken into account last
};

// normal: the window is neither minimised nor maximised.
Result step(const Window &window, const Screen &screen, bool normal, bool dragging, QPoint cursor, QPoint reference);

} // namespace DragStep
