#include "platform/SingleInstance.h"

#include "fileio/FileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <unistd.h>

// An flock of the user's own: the kernel lets go of it when the holder ends in
// any way, so no stale lock is ever left to judge. Its place depends only on
// the settings file, so two sessions of one user on one file find the same
// lock.
struct SingleInstance::Lock
{
    std::unique_ptr<FileLock> file;
};

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(const QString &settingsFile)
{
    if (!settingsFile.isEmpty())
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    const QString place = FileLock::placeFor(settingsFile, QStringLiteral(".instance"));
    FileLock::Status status = FileLock::Status::Unavailable;
    std::unique_ptr<FileLock> file = FileLock::take(place, 0, &status);
    if (status == FileLock::Status::Busy)
        return false;
    if (!file) {
        qWarning("notavo: no private folder for the single-instance lock of %s; starting without it",
                 qPrintable(settingsFile));
        return true;
    }
    // Who holds it, for a curious user; nothing reads it back.
    file->setNote(QByteArray::number(qint64(::getpid())) + '\n');
    m_lock = std::make_unique<Lock>();
    m_lock->file = std::move(file);
    return true;
}
