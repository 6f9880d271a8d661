#include "app/StartOptions.h"

#include <QByteArray>
#include <QtGlobal>

namespace StartOptions {

void preferX11OnWayland()
{
    // Qt treats an empty QT_QPA_PLATFORM as unset, and so do we.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace StartOptions
