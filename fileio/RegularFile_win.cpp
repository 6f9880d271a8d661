#include "fileio/RegularFile.h"

#include <QFileInfo>

namespace RegularFile {

// No FIFOs or device files live in the file system here: a plain file test
// suffices.
std::unique_ptr<QFile> open(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

} // namespace RegularFile
