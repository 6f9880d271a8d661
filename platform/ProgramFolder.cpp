#include "platform/ProgramFolder.h"

#include <QCoreApplication>

namespace ProgramFolder {

namespace {
QString s_folder;
}

QString path()
{
    // applicationDirPath() follows symlinks to the real executable, so a
    // launcher linked from bin/ still finds the files beside it.
    return s_folder.isEmpty() ? QCoreApplication::applicationDirPath() : s_folder;
}

void setPath(const QString &folder)
{
    s_folder = folder;
}

QString file(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

} // namespace ProgramFolder
