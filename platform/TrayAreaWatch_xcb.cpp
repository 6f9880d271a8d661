// An embedding tray on X11 owns the selection _NET_SYSTEM_TRAY_S<screen>.
// XFixes reports every change of its owner, so a tray that starts, restarts or
// goes away is seen at once, without polling.
#include "platform/TrayAreaWatch.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

struct TrayAreaWatch::Private : QAbstractNativeEventFilter
{
    TrayAreaWatch *q = nullptr;
    xcb_atom_t selection = XCB_NONE;
    int firstEvent = -1; // XFixes' first event code, or -1 without the extension
    bool present = false;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (firstEvent < 0 || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (notify->selection != selection)
            return false;
        const bool owned =
            notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
        // Reported from the event loop, outside the toolkit's event dispatch.
        QMetaObject::invokeMethod(
            q,
            [watch = q, owned] {
                if (watch->d->present != owned) {
                    watch->d->present = owned;
                    emit watch->changed(owned);
                }
            },
            Qt::QueuedConnection);
        return false; // the toolkit sees the event too
    }

    void start()
    {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return; // not on X11: no embedding tray
        xcb_connection_t *connection = x11->connection();
        const int screen = x11->display() ? DefaultScreen(x11->display()) : 0;

        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screen && roots.rem; ++i)
            xcb_screen_next(&roots);
        if (!roots.rem)
            return;
        const xcb_window_t root = roots.data->root;

        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        if (!atom)
            return;
        selection = atom->atom;
        std::free(atom);

        // The extension must be told which version the client speaks before use.
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (extension && extension->present) {
            std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 1, 0), nullptr));
            firstEvent = extension->first_event;
            xcb_xfixes_select_selection_input(connection, root, selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
        // Asked after subscribing, so no change falls between the two.
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        present = owner && owner->owner != XCB_NONE;
        std::free(owner);
    }
};

TrayAreaWatch::TrayAreaWatch(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->start();
}

TrayAreaWatch::~TrayAreaWatch()
{
    if (d->firstEvent >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
}

bool TrayAreaWatch::present() const
{
    return d->present;
}
