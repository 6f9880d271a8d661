#include "settings/ConfigFolder.h"

#include <QDir>
#include <QFile>

namespace ConfigFolder {

QString path()
{
    const QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    // Relative values are invalid by the base directory rules and are ignored.
    if (config.isEmpty() || QDir::isRelativePath(config))
        return QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config);
}

} // namespace ConfigFolder
