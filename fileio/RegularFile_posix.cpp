#include "fileio/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

Result read(const QString &path, qint64 limit)
{
    Result out;
    const QByteArray name = QFile::encodeName(path);
    // stat first: a device is never even opened.
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        out.status = errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Failed;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.status = Status::NotRegular;
        return out;
    }
    // Non-blocking, in case a FIFO took the file's place since the stat.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.status = errno == ENOENT ? Status::Missing : Status::Failed;
        return out;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.status = Status::NotRegular;
        return out;
    }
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
            return Result{Status::Failed, {}};
        }
        if (n == 0)
            break;
        done += n;
    }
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
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device can act by itself (a
    // terminal, a tape), and opening a FIFO waits for a writer.
    struct stat before;
    if (::stat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return nullptr;
    // It may have been swapped since: the open must not wait either, and what
    // was opened is checked again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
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
