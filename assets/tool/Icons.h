#pragma once

#include <QImage>

// The program's icons, drawn on a 16-unit grid so the small sizes land on
// whole pixels; the larger sizes gain a shadow and a few lines of writing.
namespace Icons {

QImage note(int size);   // a small yellow sheet on a dark olive ground
QImage editor(int size); // three yellow notes stacked
QImage help(int size);   // a yellow note with a black question mark

} // namespace Icons
