#pragma once

#include "NoteGeometry.h"

#include <QImage>

// The note's pictures, drawn at `scale` device pixels per logical pixel
// (1, or 2 for the @2x files).
namespace Pictures {

// The whole note, with one button lit or none.
QImage note(int scale, NoteGeometry::Button lit = NoteGeometry::Button::None);
// A lit button: the piece of the lit note at the button's highlight box.
QImage highlight(NoteGeometry::Button b, int scale);
// The credit picture shown over the message after start-up.
QImage splash(int scale);

inline constexpr QPoint SplashPlace{33, 56};
inline constexpr QSize SplashSize{193, 81};

} // namespace Pictures
