/*
 * Locks a file in the runtime folder, else the temporary folder, without waiting; true only when
 * the lock was taken.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

bool SingleInstance::acquire()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/notavo.lock"));
    return m_lock->tryLock(0);
}
