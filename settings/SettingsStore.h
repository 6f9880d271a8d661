#pragma once

#include <QString>

// The per-user store of the program's text values: application "Notavo",
// sections and keys. On Linux $XDG_CONFIG_HOME/Notavo/Notavo.conf.
namespace SettingsStore {

// The stored text, or def when the key (or its section, or the file) is absent.
QString Get(const QString &section, const QString &key, const QString &def);

// Stores text under the key, replacing an earlier value.
void Save(const QString &section, const QString &key, const QString &text);

// Removes that one key. False when it was not stored.
bool Delete(const QString &section, const QString &key);

// Writes what was saved to disk, as a whole (temporary file and rename).
// False when the file could not be written.
bool sync();

// The file the store lives in.
QString fileName();

// Points the store at another file (tests); an empty path goes back to the
// user's own store.
void useFile(const QString &path);

} // namespace SettingsStore
