#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <variant>

// The Windows side of modRegistry: the machine-wide Run key. Plain Win32 so the
// module builds with any Windows compiler; texts are UTF-8 and reach the
// registry in the ANSI code page.
namespace modRegistry {

// Where the autostart value lives, as handed to the system (trailing backslash included).
inline constexpr char RunSubkey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline constexpr char AutostartValueName[] = "Notavo";
// KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK
inline constexpr REGSAM RunKeyAccess = 0x3F;

/// A value as callers hand it: UTF-8 text or a whole number.
using RegistryValue = std::variant<std::string, std::int32_t>;

/// Writes one value to an open key. REG_SZ stores the text in the ANSI code
/// page with its terminating zero byte counted; REG_DWORD stores the number as
/// 4 bytes, least significant first (text must then be a decimal integer).
/// Any other type writes nothing and gives 0. Returns the system's status
/// (0 on success).
LONG SetRegistryValue(HKEY key, const std::string &valueName, std::int32_t type, const RegistryValue &value);

/// Opens root\subkey, writes one value through SetRegistryValue and closes the
/// key again. Every failure (no such key, no right to write) is silent.
void WriteMachineValue(const std::string &subkey, const std::string &valueName, const RegistryValue &value,
                       std::int32_t type, HKEY root);

} // namespace modRegistry
