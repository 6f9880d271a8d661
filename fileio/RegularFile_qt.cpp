#include "fileio/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace RegularFile {

Result read(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {Status::Missing, {}, {}};
    if (!info.isFile())
        return {Status::NotRegular, {}, {}};
    if (info.size() > limit)
        return {Status::TooLarge, {}, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Status::Failed, {}, {}};
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return {Status::TooLarge, {}, {}};
    Identity identity;
    identity.size = info.size();
    identity.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return {Status::Read, bytes, identity};
}

bool isOpenForWriting(const QString &)
{
    // Windows refuses to replace a file that another program holds open.
    return false;
}

// No FIFOs or device files live in the file system there: a plain file test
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

Kind kindOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return Kind::Symlink;
    if (!info.exists())
        return Kind::None;
    return info.isFile() ? Kind::Regular : Kind::Other;
}

} // namespace RegularFile
