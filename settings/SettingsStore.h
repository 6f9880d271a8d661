#pragma once

#include <QString>

#include <functional>
#include <optional>

// The per-user store of the program's text values: application "Notavo",
// sections and keys. Each OS has its own backend behind this interface.
namespace SettingsStore {

// The stored text, or def when the key (or its section, or the store) is absent.
QString Get(const QString &section, const QString &key, const QString &def);

// Whether the key holds a value, an empty text included; what was saved or
// deleted and not yet written counts.
bool isStored(const QString &section, const QString &key);

// Stores text under the key, replacing an earlier value. What was saved
// reaches the disk at the next sync(), which the event loop runs soon after.
void Save(const QString &section, const QString &key, const QString &text);

// Removes that one key. False when it was not stored.
bool Delete(const QString &section, const QString &key);

// Writes what was saved, as a whole, over what the store holds now (read
// again when it changed since it was read). False when it could not be
// written; the store then holds what it held before, and what was saved
// stays waiting for the next sync.
bool sync();

// Reads the store again when it changed since it was read, keeping what was
// saved and not yet written. While another program is still writing the
// file, waits up to waitMs for it to settle; false, reading nothing, when it
// has not: ask again later.
bool refresh(int waitMs = 0);

// The largest store it reads; it never writes a larger one.
constexpr qint64 SizeLimit = 4 * 1024 * 1024;

// The store as one change sees it and changes it.
class Edit
{
public:
    virtual ~Edit() = default;
    virtual std::optional<QString> value(const QString &section, const QString &key) const = 0;
    virtual void set(const QString &section, const QString &key, const QString &text) = 0;
    // False when the key was not there.
    virtual bool remove(const QString &section, const QString &key) = 0;
};

enum class Outcome {
    Done,     // written, or nothing needed writing
    Refused,  // the change refused itself: nothing written
    Busy,     // other writers kept the store for longer than a writer waits
    Unusable, // the store cannot be read (see problem()): nothing written
    TooLarge, // the store would grow beyond SizeLimit: nothing written
    Failed    // it could not be written (a full disk, no right)
};

// One change of the store, whoever makes it: under the lock that every
// writer of the store takes, change runs on the store as it is on disk now
// (what was saved and not yet written included), and what it changed is
// written in one atomic rewrite. Just before the new file takes the old
// one's place, the old one is checked unchanged; when a program that takes
// no lock wrote it meanwhile, change runs again on what it holds then. So
// change may run more than once, and must only act on what it is given.
// It returns false to refuse, writing nothing. A file another program is
// still writing is waited for until it has settled. written, when given,
// runs once the new file is in place, still under the lock, with the
// file's permission bits.
Outcome transact(const std::function<bool(Edit &)> &change, QString *why = nullptr,
                 const std::function<void(int mode)> &written = {});

// Why the store cannot be used now (a file that is not a settings file, not
// readable, far too large, a FIFO), in one sentence; empty when it can.
QString problem();

// Lets the next reading of the store move a file it cannot read aside and
// start anew, telling the user through takeNotice(). Only the note does this,
// as it starts; commands and later readings leave the user's file alone.
void allowSettingAside();

// What the user should be told about the store, once (a file that could not
// be read and was put aside, one that is not a file at all); empty when
// there is nothing to tell. Taking it clears it.
QString takeNotice();

// Where the store lives, as the user would look for it.
QString fileName();

// Points the store at another file (tests); an empty path goes back to the
// user's own store.
void useFile(const QString &path);

// Tests only: called in every transaction just before the file is checked
// unchanged, where another program's write would fall. Empty removes it.
void setBeforeReplaceHook(std::function<void()> hook);

} // namespace SettingsStore
