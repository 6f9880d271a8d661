#pragma once

#include <QString>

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
// saved and not yet written.
void refresh();

// What the user should be told about the store, once (a file that could not
// be read and was put aside, one that is not a file at all); empty when
// there is nothing to tell. Taking it clears it.
QString takeNotice();

// Where the store lives, as the user would look for it.
QString fileName();

// Points the store at another file (tests); an empty path goes back to the
// user's own store.
void useFile(const QString &path);

} // namespace SettingsStore
