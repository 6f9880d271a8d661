/*
 * Locks with QLockFile and keeps the holders' note in a second file, the lock's path plus ".note".
 * placeFor puts every lock in one folder of the user's data, whatever folder the file is in, and
 * falls back to the temporary folder when there is no data folder.
 */
#include "fileio/FileLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

// QLockFile where flock is not at hand; the user's local application data
// is private to the user.
struct FileLock::Handle
{
    std::unique_ptr<QLockFile> file;
    QString notePath;
};

FileLock::FileLock() : m_handle(std::make_unique<Handle>()) {}
FileLock::~FileLock() = default;

QString FileLock::placeFor(const QString &file, const QString &suffix)
{
    if (file.isEmpty())
        return QString();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    folder += QStringLiteral("/Notavo/locks");
    QDir().mkpath(folder);
    // The path is lower-cased before hashing, so spellings that differ only in letter case give
    // the same key.
    const QByteArray key =
        QCryptographicHash::hash(QFileInfo(file).absoluteFilePath().toLower().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return folder + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1Char('-') + QFileInfo(file).fileName() +
           suffix;
}

std::unique_ptr<FileLock> FileLock::take(const QString &path, int waitMs, Status *status)
{
    std::unique_ptr<FileLock> lock(new FileLock);
    lock->m_handle->file = std::make_unique<QLockFile>(path);
    lock->m_handle->notePath = path + QStringLiteral(".note");
    Status s = Status::Held;
    // Only LockFailedError means another holder kept the lock past waitMs. An empty path never
    // calls tryLock, so it counts as Unavailable like any other error.
    if (path.isEmpty() || !lock->m_handle->file->tryLock(waitMs))
        s = lock->m_handle->file->error() == QLockFile::LockFailedError ? Status::Busy : Status::Unavailable;
    if (status)
        *status = s;
    return s == Status::Held ? std::move(lock) : nullptr;
}

QByteArray FileLock::note() const
{
    QFile f(m_handle->notePath);
    // Reads at most 256 bytes. A missing note file gives an empty note.
    return f.open(QIODevice::ReadOnly) ? f.read(256) : QByteArray();
}

void FileLock::setNote(const QByteArray &note)
{
    QFile f(m_handle->notePath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(note);
}
