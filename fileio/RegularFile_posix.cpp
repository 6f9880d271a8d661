#include "fileio/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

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

} // namespace RegularFile
