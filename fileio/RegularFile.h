#pragma once

#include <QByteArray>
#include <QString>

// Reading a file the program did not make, without ever blocking on it: a
// FIFO, a device or a folder in its place is reported, never read.
namespace RegularFile {

enum class Status {
    Read,       // bytes hold the whole file
    Missing,    // nothing there (or a dangling link)
    NotRegular, // a folder, FIFO, device or socket
    TooLarge,   // larger than the limit; nothing read
    Failed      // there, but it could not be read (no right, I/O error)
};

struct Result
{
    Status status = Status::Missing;
    QByteArray bytes;
};

/// The contents of the regular file at path (a symlink to one is followed),
/// when it holds at most limit bytes.
Result read(const QString &path, qint64 limit);

/// What lies at path itself, symlinks not followed.
enum class Kind { None, Regular, Symlink, Other };
Kind kindOf(const QString &path);

} // namespace RegularFile
