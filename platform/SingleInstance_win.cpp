#include "platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

bool SingleInstance::acquire()
{
    // The user's local application-data folder, which only that user can write.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    folder += QStringLiteral("/Notavo");
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/notavo.lock"));
    return m_lock->tryLock(0);
}
