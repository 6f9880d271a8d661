#pragma once

#include <string>

// Starting the program at logon. Plain C++ so that every backend, the Windows
// one included, shares this interface. Failures are silent.
namespace modRegistry {

// Registers the executable (its full path, UTF-8) to start at logon.
void RegisterAutostart(const std::string &path);

// Blanks the registration; the next RegisterAutostart turns it on again.
void ClearAutostart();

} // namespace modRegistry
