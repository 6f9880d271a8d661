#include "fileio/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// The regular file at name open for reading, with what fstat says of it in
// st; -1 and why not otherwise. Looked at before it is opened: opening a
// device can act by itself (a terminal, a tape), and opening a FIFO waits for
// a writer. It may have been swapped since, so the open must not wait either,
// and what was opened is checked again.
int openRegular(const QByteArray &name, struct stat *st, Status *why)
{
    if (::stat(name.constData(), st) != 0) {
        *why = errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Failed;
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        *why = Status::NotRegular;
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = errno == ENOENT ? Status::Missing : Status::Failed;
        return -1;
    }
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        *why = Status::NotRegular;
        return -1;
    }
    return fd;
}

Identity identityOf(const struct stat &st)
{
    Identity id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.mode = int(st.st_mode & 07777);
    return id;
}

} // namespace

Result read(const QString &path, qint64 limit)
{
    Result out;
    struct stat st;
    const int fd = openRegular(QFile::encodeName(path), &st, &out.status);
    if (fd < 0)
        return out;
    if (st.st_size > limit) {
        ::close(fd);
        out.status = Status::TooLarge;
        return out;
    }
    out.bytes.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    for (;;) {
        // One byte beyond the size seen: the file may have grown since.
        if (done == out.bytes.size()) {
            if (done > limit)
                break;
            out.bytes.resize(done + qMin<qsizetype>(qMax<qsizetype>(done, 4096), limit + 1 - done));
        }
        const ssize_t n = ::read(fd, out.bytes.data() + done, size_t(out.bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return Result{Status::Failed, {}, {}};
        }
        if (n == 0)
            break;
        done += n;
    }
    // What the file is after the read: a write during it shows as a change.
    if (::fstat(fd, &st) == 0)
        out.identity = identityOf(st);
    ::close(fd);
    out.bytes.truncate(done);
    out.status = done > limit ? Status::TooLarge : Status::Read;
    if (out.status == Status::TooLarge)
        out.bytes.clear();
    return out;
}

std::unique_ptr<QFile> open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    struct stat st;
    Status why;
    const int fd = openRegular(QFile::encodeName(path), &st, &why);
    if (fd < 0)
        return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

bool isOpenForWriting(const QString &path)
{
    struct stat st;
    Status why;
    const int fd = openRegular(QFile::encodeName(path), &st, &why);
    if (fd < 0)
        return false;
    // A read lease is refused while any process has the file open for
    // writing. Taken and given back at once: it only asks the question.
    const bool writing = ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN;
    if (!writing)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return writing;
}

Kind kindOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Kind::None;
    if (S_ISLNK(st.st_mode))
        return Kind::Symlink;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

} // namespace RegularFile
