#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// An flock on a file of the user's own: the kernel lets go of it when the
// holder ends in any way, so no stale lock is ever left to judge, and another
// user can neither hold it nor put something in its place.
struct SingleInstance::Lock
{
    int fd = -1;
    ~Lock()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// A folder that only this user can write in: nobody else can put a file in
// the lock's place there. The runtime folder must be exactly 0700, as the XDG
// rules promise; a settings folder may be readable by others.
bool isPrivateFolder(const QString &folder, bool exactly0700)
{
    struct stat st;
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    return exactly0700 ? (st.st_mode & 07777) == 0700 : (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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

// The places the lock may lie, best first. Beside the settings file: every
// copy that would write that file finds the same lock, whatever runtime
// folder its session has. The runtime folder only when the settings folder
// is not the user's alone; it is per session, so the name carries the
// settings file's path.
QStringList lockPlaces(const QString &settingsFile)
{
    QStringList places;
    if (settingsFile.isEmpty())
        return places;
    const QFileInfo info(settingsFile);
    const QString folder = info.absolutePath();
    QDir().mkpath(folder);
    if (isPrivateFolder(folder, false))
        places << info.absoluteFilePath() + QStringLiteral(".instance");

    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, true)) {
        QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty())
            real = folder;
        const QByteArray key = QCryptographicHash::hash(QFile::encodeName(real + QLatin1Char('/') + info.fileName()),
                                                        QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(16);
        places << runtime + QStringLiteral("/notavo-") + QString::fromLatin1(key) + QStringLiteral(".lock");
    }
    return places;
}

} // namespace

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(const QString &settingsFile)
{
    for (const QString &place : lockPlaces(settingsFile)) {
        auto lock = std::make_unique<Lock>();
        lock->fd = openLockFile(QFile::encodeName(place));
        if (lock->fd < 0)
            continue;
        if (::flock(lock->fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return false;
            continue; // a file system without locks: try the next place
        }
        // Who holds it, for a curious user; nothing reads it back.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(lock->fd, 0) == 0 && ::pwrite(lock->fd, pid.constData(), size_t(pid.size()), 0) < 0)
            qWarning("notavo: could not note the process in %s", qPrintable(place));
        m_lock = std::move(lock);
        return true;
    }
    qWarning("notavo: no private folder for the single-instance lock of %s; starting without it",
             qPrintable(settingsFile));
    return true;
}
