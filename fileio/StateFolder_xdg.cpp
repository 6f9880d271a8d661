#include "fileio/StateFolder.h"

#include <QDir>
#include <QFile>

namespace StateFolder {

QString path()
{
    // Relative values are invalid by the base directory rules and are ignored.
    const QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    if (state.isEmpty() || QDir::isRelativePath(state))
        return QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state);
}

} // namespace StateFolder
