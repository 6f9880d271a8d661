#include "platform/WindowHints.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The X server's connection for the window; none on other platforms
// (offscreen, wayland), which have no such hints, and none without a
// connection even when an X server is there.
xcb_connection_t *connectionFor(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection() ||
        !window->windowHandle())
        return nullptr;
    return x11->connection();
}

// The root window of the window's screen; none when the server does not know it.
xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t id)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    return root;
}

// The name the running window manager gives itself (_NET_WM_NAME of its
// check window), empty without one.
QByteArray windowManagerName(xcb_connection_t *connection, xcb_window_t root)
{
    static const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    static const xcb_atom_t name = internAtom(connection, "_NET_WM_NAME");
    static const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE)
        return {};
    xcb_window_t manager = XCB_WINDOW_NONE;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, false, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == int(sizeof(xcb_window_t)))
        manager = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    if (manager == XCB_WINDOW_NONE)
        return {};
    QByteArray text;
    reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, false, manager, name, utf8, 0, 64), nullptr);
    if (reply && reply->format == 8)
        text =
            QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

} // namespace

void WindowHints::skipTaskListsBeforeMapping(QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    static const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    static const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    static const xcb_atom_t skipPager = internAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE)
        return;

    // Qt adds its own states (above, modal) to what the property holds when
    // it maps the window, so these two stay.
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, false, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *held = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms.assign(held, held + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
    }
    std::free(reply);
    for (const xcb_atom_t wanted : {skipTaskbar, skipPager})
        if (wanted != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), wanted) == atoms.end())
            atoms.push_back(wanted);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(connection);
}

void WindowHints::movableBeforeMapping(QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE)
        return;
    // weston's X window manager keeps a utility window (what a tool window
    // is to X) with its menus and tool tips: it shows it where it was first
    // mapped, above the other windows, but follows none of the program's
    // own moves and refuses to move it when asked (_NET_WM_MOVERESIZE), so
    // the note could not be dragged at all; it even shows it 32 pixels off
    // the place X has for it (its frame's margin), and a menu opened at the
    // pointer as X has it opened that far off. Worse, it takes such a window
    // for the parent of the editor, which it never set up as one: weston
    // crashed when the editor opened. A normal window it moves on request and
    // shows where X has it. It has no task list, and keeps no normal window
    // above the others, whatever the window asks.
    if (windowManagerName(connection, root) != QByteArrayLiteral("Weston WM"))
        return;
    static const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    static const xcb_atom_t normal = internAtom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    if (type == XCB_ATOM_NONE || normal == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &normal);
    xcb_flush(connection);
}

std::optional<QPoint> WindowHints::placeOnScreen(QWidget *window)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_translate_coordinates_reply_t *place =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (!place)
        return std::nullopt;
    const QPoint native(place->dst_x, place->dst_y);
    std::free(place);
    // Into the toolkit's coordinates: scaled screens keep their native corner
    // and scale what lies beyond it (the X platform itself has no pixel ratio
    // of its own, so the window's is the scale).
    const QScreen *screen = window->windowHandle()->screen();
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    if (!screen || ratio == 1.0)
        return native;
    const QPointF corner = screen->geometry().topLeft();
    return ((QPointF(native) - corner) / ratio + corner).toPoint();
}

void WindowHints::clearOutsideShape(QWidget *window)
{
    window->setAttribute(Qt::WA_TranslucentBackground);
}
