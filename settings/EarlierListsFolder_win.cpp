#include "settings/EarlierLists.h"

#include <QDir>
#include <QStandardPaths>

namespace EarlierLists {

QString folder()
{
    // %LOCALAPPDATA%: kept on this machine, not carried along with a roaming profile.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("/Notavo/lists");
}

} // namespace EarlierLists
