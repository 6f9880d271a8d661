#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writing a file so that it holds either its old bytes or all of the new ones,
// whatever happens on the way (a full disk, an I/O error, a crash).
namespace AtomicFile {

/// Replaces the file at path with bytes. A temporary file in the same folder
/// is written and synced, then renamed over the old file, and the folder is
/// synced. A symlink to a regular file is followed; any other file that is
/// not a regular one (folder, FIFO, device, dangling link) is left alone and
/// counts as a failure. On failure the temporary file is removed, the old
/// file keeps every byte, and the result is false with the reason in error.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

/// What a write may be told beyond its bytes.
struct Options
{
    /// The file's permission bits (as chmod takes them); -1 keeps those of
    /// the file replaced, or gives a new file 0666 under the user's umask.
    int mode = -1;
    /// Asked just before the new file takes the old one's place, once every
    /// byte is on disk: false abandons the write, leaving the old file as it
    /// is. A writer that must not replace what another program wrote since
    /// it read the file checks that here.
    std::function<bool()> stillCurrent;
};

enum class Result { Written, Failed, Abandoned };

/// As write() above, with options.
Result write(const QString &path, const QByteArray &bytes, const Options &options, QString *error = nullptr);

/// The steps of a write, as a test can make them fail.
enum class Step { Create, Write, Sync, Close, Rename, SyncFolder };

/// Tests only: called before each step; a non-zero errno makes that step fail
/// with it. An empty function removes the hook.
void setFaultHook(std::function<int(Step)> hook);

} // namespace AtomicFile
