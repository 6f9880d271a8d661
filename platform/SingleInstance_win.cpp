#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

// The settings live in the registry here, one store per user, and the local
// application-data folder belongs to the user alone.
struct SingleInstance::Lock
{
    std::unique_ptr<QLockFile> file;
};

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(const QString &)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    folder += QStringLiteral("/Notavo");
    QDir().mkpath(folder);
    auto lock = std::make_unique<Lock>();
    lock->file = std::make_unique<QLockFile>(folder + QStringLiteral("/notavo.lock"));
    if (!lock->file->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}
