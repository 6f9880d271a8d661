#include "fileio/RegularFile.h"

namespace RegularFile {

std::optional<QByteArray> read(const QString &path, qint64 maxBytes)
{
    const std::unique_ptr<QFile> file = open(path);
    if (!file || file->size() > maxBytes)
        return std::nullopt;
    // Read in pieces rather than trusting the size: the file may grow while
    // it is read, and the limit holds for what is really read.
    QByteArray bytes;
    bytes.reserve(file->size());
    constexpr qint64 piece = 64 * 1024;
    for (;;) {
        const QByteArray got = file->read(piece);
        if (got.isEmpty())
            break;
        if (bytes.size() + got.size() > maxBytes)
            return std::nullopt;
        bytes += got;
    }
    if (file->error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace RegularFile
