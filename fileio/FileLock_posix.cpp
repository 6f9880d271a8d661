#include "fileio/FileLock.h"

#include "fileio/StateFolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct FileLock::Handle
{
    int fd = -1;
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// A folder that only this user can write in: nobody else can put a file in
// the lock's place there.
bool isPrivateFolder(const QString &folder)
{
    struct stat st;
    return !folder.isEmpty() && ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool isOwnPlainFile(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// The lock file at path, opened without blocking. Whatever else sits under
// its name (a FIFO, a folder, a symlink, another user's file) is removed
// first: the folder is the user's own, so that is allowed.
int openLockFile(const QByteArray &path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && !isOwnPlainFile(st)) {
            if ((S_ISDIR(st.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData())) != 0)
                return -1;
        }
        const int fd =
            ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        if (::fstat(fd, &st) == 0 && isOwnPlainFile(st))
            return fd;
        ::close(fd);
    }
    return -1;
}

// The private folder for locks of files that lie in shared folders, made
// 0700 when missing.
QString privateLockFolder()
{
    const QString folder = StateFolder::path() + QStringLiteral("/Notavo/locks");
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

} // namespace

FileLock::FileLock() : m_handle(std::make_unique<Handle>()) {}
FileLock::~FileLock() = default;

QString FileLock::placeFor(const QString &file, const QString &suffix)
{
    if (file.isEmpty())
        return QString();
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (isPrivateFolder(folder))
        return info.absoluteFilePath() + suffix;
    const QString locks = privateLockFolder();
    if (locks.isEmpty())
        return QString();
    QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        real = folder;
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(real + QLatin1Char('/') + info.fileName()),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    return locks + QLatin1Char('/') + QString::fromLatin1(key) + QLatin1Char('-') + info.fileName() + suffix;
}

std::unique_ptr<FileLock> FileLock::take(const QString &path, int waitMs, Status *status)
{
    const auto result = [status](Status s) {
        if (status)
            *status = s;
    };
    std::unique_ptr<FileLock> lock(new FileLock);
    lock->m_handle->fd = path.isEmpty() ? -1 : openLockFile(QFile::encodeName(path));
    if (lock->m_handle->fd < 0) {
        result(Status::Unavailable);
        return nullptr;
    }
    // Polled rather than blocked on, so that the wait has a bound; holders
    // keep it for a write or two.
    const QDeadlineTimer deadline(waitMs);
    int pause = 1;
    for (;;) {
        if (::flock(lock->m_handle->fd, LOCK_EX | LOCK_NB) == 0) {
            result(Status::Held);
            return lock;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            result(Status::Unavailable); // a file system without locks
            return nullptr;
        }
        if (deadline.hasExpired()) {
            result(Status::Busy);
            return nullptr;
        }
        QThread::msleep(qMin<qint64>(pause, qMax<qint64>(1, deadline.remainingTime())));
        pause = qMin(pause * 2, 20);
    }
}

QByteArray FileLock::note() const
{
    char buffer[256];
    const ssize_t n = ::pread(m_handle->fd, buffer, sizeof buffer, 0);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

void FileLock::setNote(const QByteArray &note)
{
    if (::ftruncate(m_handle->fd, 0) == 0)
        (void)!::pwrite(m_handle->fd, note.constData(), size_t(note.size()), 0);
}
