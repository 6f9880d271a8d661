#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// The files the program only reads (shapes, sounds, help pages and what they
// link to) lie where a user or another program can put anything in their
// place: a FIFO blocks its reader for ever, a device such as /dev/zero never
// ends, a folder has no content. They are opened only when they are regular
// files (a symlink to one is fine), without an open that could block; anything
// else reads as a missing file.
namespace RegularFile {

// The file open for reading; nullptr when it is missing, unreadable or not a
// regular file.
std::unique_ptr<QFile> open(const QString &path);

// The whole file when it is a regular file of at most maxBytes; nothing when
// it is missing, not a regular file, unreadable, or larger.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

} // namespace RegularFile
