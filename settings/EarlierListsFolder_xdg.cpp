#include "settings/EarlierLists.h"

#include <QDir>
#include <QFile>

namespace EarlierLists {

QString folder()
{
    // Relative values are invalid by the base directory rules and are ignored.
    QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state) + QStringLiteral("/Notavo/lists");
}

} // namespace EarlierLists
