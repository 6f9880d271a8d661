#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Reading a file the program did not make, without ever blocking on it: a
// user or another program can put anything in its place, and a FIFO blocks
// its reader for ever, a device such as /dev/zero never ends, a folder has no
// content. Such a thing is reported, never read.
namespace RegularFile {

enum class Status {
    Read,       // bytes hold the whole file
    Missing,    // nothing there (or a dangling link)
    NotRegular, // a folder, FIFO, device or socket
    TooLarge,   // larger than the limit; nothing read
    Failed      // there, but it could not be read (no right, I/O error)
};

// Which file was read, and how it was when it was read: a file replaced or
// written since differs in one of these.
struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0; // since the epoch
    int mode = 0;          // the permission bits
    bool operator==(const Identity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
    }
    bool operator!=(const Identity &o) const { return !(*this == o); }
};

struct Result
{
    Status status = Status::Missing;
    QByteArray bytes;
    Identity identity; // of the file read (status Read)
};

/// The contents of the regular file at path (a symlink to one is followed),
/// when it holds at most limit bytes.
Result read(const QString &path, qint64 limit);

/// The regular file at path open for reading (a symlink to one is
/// followed); nullptr when it is missing, unreadable or anything else.
std::unique_ptr<QFile> open(const QString &path);

/// True when some process holds the file at path open for writing now (a
/// program still writing it, an editor's "cat > file"). False when nobody
/// does, and when that cannot be told here.
bool isOpenForWriting(const QString &path);

/// What lies at path itself, symlinks not followed.
enum class Kind { None, Regular, Symlink, Other };
Kind kindOf(const QString &path);

} // namespace RegularFile
