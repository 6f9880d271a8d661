#include "note/DragStep.h"

#include <cmath>

namespace DragStep {

namespace {
// Nearest integer, a half going to the even neighbour.
double roundEven(double v)
{
    return std::nearbyint(v);
}
} // namespace

Result step(const Window &window, const Screen &screen, bool normal, bool dragging, QPoint cursor, QPoint reference)
{
    Result r{window.left, window.top, reference};
    if (!normal)
        return r;

    // The window begins where the note's sheet begins: its top stays on the screen.
    const double topLimit = 0;

    if (dragging) {
        const qint64 dx = qint64(cursor.x()) - reference.x();
        const qint64 dy = qint64(cursor.y()) - reference.y();
        double left = roundEven(r.left + dx * screen.twipsPerPixelX);
        double top = roundEven(r.top + dy * screen.twipsPerPixelY);
        if (left < 0)
            left = 0;
        if (top < topLimit)
            top = roundEven(topLimit);
        if (left + window.width > screen.widthTwips)
            left = roundEven(screen.widthTwips - window.width);
        if (top + window.height > screen.heightTwips)
            top = roundEven(screen.heightTwips - window.height);
        r.left = left;
        r.top = top;
        r.reference = cursor;
    }

    // The place is checked once more, drag or not; right and bottom come
    // last, so they win for a window larger than the screen.
    if (r.left < 0)
        r.left = 0;
    if (r.top < topLimit)
        r.top = topLimit;
    if (r.left + window.width > screen.widthTwips)
        r.left = screen.widthTwips - window.width;
    if (r.top + window.height > screen.heightTwips)
        r.top = screen.heightTwips - window.height;
    return r;
}

} // namespace DragStep
