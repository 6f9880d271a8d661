#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// An exclusive lock of the user's own on a lock file, let go of when the
// object goes or the process ends in any way (the kernel's flock on POSIX).
// Another user can neither hold it nor put something in its place.
class FileLock
{
public:
    enum class Status {
        Held,       // this object holds the lock
        Busy,       // another holder kept it for longer than the wait
        Unavailable // no lock file could be made there
    };

    // Takes the lock on the file at path (made 0600 when missing), waiting at
    // most waitMs for another holder to let go.
    static std::unique_ptr<FileLock> take(const QString &path, int waitMs, Status *status = nullptr);

    // The lock file's place for file: beside it, as file + suffix, when its
    // folder is the user's alone; else in a private folder of the user's
    // state ($XDG_STATE_HOME/Notavo/locks), named after the file's path, so
    // that every process of the user that uses file finds the same lock
    // whatever its session. Empty when there is no such place. The file's
    // folder must exist to be judged: callers make it first.
    static QString placeFor(const QString &file, const QString &suffix);

    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // A short note the holders keep in the lock file for each other.
    QByteArray note() const;
    void setNote(const QByteArray &note);

private:
    FileLock();
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};
