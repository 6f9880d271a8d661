#include "fileio/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

std::function<int(Step)> s_hook;

// The errno a test asked for at this step, or 0.
int injected(Step step)
{
    return s_hook ? s_hook(step) : 0;
}

bool fail(QString *error, const QString &what, int code)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
    errno = code;
    return false;
}

// The file a write replaces: path itself, or the regular file a symlink at
// path points to. Empty when path holds something that must not be replaced.
QByteArray target(const QByteArray &path, int *code)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        *code = errno;
        return *code == ENOENT ? path : QByteArray();
    }
    if (S_ISREG(st.st_mode))
        return path;
    if (!S_ISLNK(st.st_mode)) {
        *code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return QByteArray();
    }
    struct stat linked;
    if (::stat(path.constData(), &linked) != 0 || !S_ISREG(linked.st_mode)) {
        *code = ENOENT;
        return QByteArray();
    }
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) {
        *code = errno;
        return QByteArray();
    }
    const QByteArray out(resolved);
    ::free(resolved);
    return out;
}

QByteArray temporaryName(const QByteArray &folder, const QByteArray &name)
{
    return folder + "/." + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
}

// A new, empty file beside the target. Unnamed where the file system allows
// it, so that a process killed while writing leaves nothing behind; else a
// hidden name, O_EXCL so nobody else's file is reused. An unnamed file is
// named through /proc later; where /proc is not mounted (a chroot, a
// sandbox) it could never be, so the hidden name is used from the start.
int createTemporary(const QByteArray &folder, const QByteArray &name, QByteArray *tmp, mode_t mode)
{
    tmp->clear();
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return unnamed;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tmp = temporaryName(folder, name);
        const int fd = ::open(tmp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives an unnamed temporary file a name, just before it is renamed.
int nameTemporary(int fd, const QByteArray &folder, const QByteArray &name, QByteArray *tmp)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tmp = temporaryName(folder, name);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, tmp->constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST) {
            tmp->clear();
            return errno;
        }
    }
    tmp->clear();
    return EEXIST;
}

bool writeAll(int fd, const QByteArray &bytes, int *code)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        if ((*code = injected(Step::Write)))
            return false;
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *code = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    return write(path, bytes, Options(), error) == Result::Written;
}

Result write(const QString &path, const QByteArray &bytes, const Options &options, QString *error)
{
    const auto failed = [&](int code) {
        fail(error, path, code);
        return Result::Failed;
    };
    int code = 0;
    const QByteArray file = target(QFile::encodeName(path), &code);
    if (file.isEmpty())
        return failed(code);
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
    const QByteArray name = file.mid(slash + 1);

    // A rewrite keeps the old file's permissions unless told otherwise; a
    // new file gets the usual ones under the user's umask.
    struct stat old;
    const bool existed = ::stat(file.constData(), &old) == 0;
    const mode_t mode = options.mode >= 0 ? mode_t(options.mode & 07777) : existed ? (old.st_mode & 07777) : 0666;
    QByteArray tmp;
    if ((code = injected(Step::Create)))
        return failed(code);
    // A mode that is set is given only once the file is ours: nobody else can
    // open a private file in the moment before.
    const bool setMode = existed || options.mode >= 0;
    const int fd = createTemporary(folder, name, &tmp, setMode ? (mode & 0700) : mode);
    if (fd < 0)
        return failed(errno);
    if (setMode)
        ::fchmod(fd, mode);

    const auto cleanUp = [&](int openFd) {
        if (openFd >= 0)
            ::close(openFd);
        if (!tmp.isEmpty())
            ::unlink(tmp.constData());
    };
    const auto abandon = [&](int why, int openFd) {
        cleanUp(openFd);
        return failed(why);
    };
    if (!writeAll(fd, bytes, &code))
        return abandon(code, fd);
    if ((code = injected(Step::Sync)) || (::fdatasync(fd) != 0 && (code = errno)))
        return abandon(code, fd);
    if (tmp.isEmpty() && (code = nameTemporary(fd, folder, name, &tmp)))
        return abandon(code, fd);
    // Some file systems report a failed write only when the file is closed.
    const int closed = ::close(fd);
    if ((code = injected(Step::Close)) || (closed != 0 && (code = errno)))
        return abandon(code, -1);
    if (options.stillCurrent && !options.stillCurrent()) {
        cleanUp(-1);
        if (error)
            *error = path + QStringLiteral(": changed by another program meanwhile");
        return Result::Abandoned;
    }
    if ((code = injected(Step::Rename)) || (::rename(tmp.constData(), file.constData()) != 0 && (code = errno)))
        return abandon(code, -1);

    // The rename itself lasts only once the folder is on disk.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if ((code = injected(Step::SyncFolder)) || dir < 0 || (::fsync(dir) != 0 && (code = errno))) {
        if (dir >= 0)
            ::close(dir);
        return failed(code ? code : EIO);
    }
    ::close(dir);
    return Result::Written;
}

void setFaultHook(std::function<int(Step)> hook)
{
    s_hook = std::move(hook);
}

} // namespace AtomicFile
