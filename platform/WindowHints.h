#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// What the desktop's task lists and pagers show of the program's windows.
namespace WindowHints {

// Keeps the window, and every window it owns (dialogs and message boxes whose
// parents lead to it), off task lists and pagers: the note has no taskbar
// button, and what it opens must not get one of its own either, above all
// while the note is hidden. Call it once, before the window is first shown.
void keepOffTaskLists(QWidget *window);

// Per OS: marks a native window, not yet mapped, as skipped by task lists
// and pagers.
void skipTaskListsBeforeMapping(QWidget *window);

// Keeps the window one that the window manager moves when asked to (a drag
// handed over to it), where the kind of window it is would keep it in its
// first place for good. Call it once, before the window is first shown.
void keepMovable(QWidget *window);

// Per OS: gives a native window, not yet mapped, a kind the window manager
// moves, where the one it has is never moved; nothing where every kind is.
void movableBeforeMapping(QWidget *window);

// Per OS: where the window system has the window's top-left corner on the
// screen right now, asked of it, in the toolkit's coordinates. The toolkit's
// own record can be wrong: it reports a place it asked for at once, whether
// or not the window got there, and a window manager's reparenting under load
// can leave it at the frame's corner (0,0) for good. None where it cannot be
// asked.
std::optional<QPoint> placeOnScreen(QWidget *window);

// Per OS: gives a window cut to a shape an alpha channel, for compositors that
// draw the window whole, ignoring the shape (X11); nothing where the shape is
// all the window system draws. Call it before the window is first shown; the
// window's painting must leave what lies outside its shape clear.
void clearOutsideShape(QWidget *window);

} // namespace WindowHints
