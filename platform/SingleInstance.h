#pragma once

#include <QString>

#include <memory>

// Tells whether another copy of the program already runs for this user and
// settings file: two copies would each write their own list over the other's.
// The lock lies in a folder only the user can write, never under a name other
// users could take first, and a copy that crashed leaves nothing that stops
// the next start.
class SingleInstance
{
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another copy holds the lock for settingsFile. True when this
    // copy holds it from now until it ends, and also when no private place
    // for a lock could be found: nothing another user or a stray file does
    // keeps the note from starting.
    bool acquire(const QString &settingsFile);

private:
    struct Lock;
    std::unique_ptr<Lock> m_lock;
};
