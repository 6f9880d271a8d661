#pragma once

#include <QLockFile>

#include <memory>

// Tells whether another copy of the program runs for this user. The lock lies
// in the per-user runtime folder; a copy that crashed leaves a stale lock that
// the next start takes over.
class SingleInstance
{
public:
    // True when this copy is the only one; it then holds the lock until it ends.
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};
