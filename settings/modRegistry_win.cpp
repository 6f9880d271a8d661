#include "settings/modRegistry_win.h"

#include "settings/modRegistry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace modRegistry {

namespace {

// UTF-8 bytes to the ANSI code page, through UTF-16. Characters the code page
// lacks become its default character, as the system's own conversions do.
bool toAnsi(const std::string &utf8, std::string &ansi)
{
    ansi.clear();
    if (utf8.empty())
        return true;
    if (utf8.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int inLength = static_cast<int>(utf8.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
    if (wideLength <= 0)
        return false;
    std::vector<wchar_t> wide(static_cast<std::size_t>(wideLength));
    if (MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), wideLength) != wideLength)
        return false;
    const int ansiLength = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (ansiLength <= 0)
        return false;
    ansi.resize(static_cast<std::size_t>(ansiLength));
    return WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, &ansi[0], ansiLength, nullptr, nullptr) ==
           ansiLength;
}

std::string asText(const RegistryValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    return std::to_string(std::get<std::int32_t>(value));
}

// A number as a 32-bit signed integer; text must be a whole decimal number in range.
bool asNumber(const RegistryValue &value, std::int32_t &number)
{
    if (const auto *n = std::get_if<std::int32_t>(&value)) {
        number = *n;
        return true;
    }
    const std::string &text = std::get<std::string>(value);
    // strtoll would skip leading blanks; a stored number has none.
    if (text.empty() || !(text[0] == '-' || text[0] == '+' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    errno = 0;
    char *end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    number = static_cast<std::int32_t>(parsed);
    return true;
}

// The Run value for an executable: Windows separators, quoted when it holds a space.
std::string AutostartCommand(const std::string &utf8Path)
{
    std::string command = utf8Path;
    // Qt hands out paths with forward slashes; the shell reads the Run value as a command line.
    for (char &c : command)
        if (c == '/')
            c = '\\';
    // Unquoted, "C:\Program Files\Notavo\notavo.exe" would first run C:\Program.exe.
    if (command.find(' ') != std::string::npos)
        command = '"' + command + '"';
    return command;
}

} // namespace

LONG SetRegistryValue(HKEY key, const std::string &valueName, std::int32_t type, const RegistryValue &value)
{
    if (type != REG_SZ && type != REG_DWORD)
        return ERROR_SUCCESS;

    std::string name;
    if (!toAnsi(valueName, name))
        return ERROR_NO_UNICODE_TRANSLATION;

    if (type == REG_SZ) {
        // The zero terminator goes through the conversion too and is counted in the size.
        std::string data = asText(value);
        data.push_back('\0');
        std::string ansi;
        if (!toAnsi(data, ansi))
            return ERROR_NO_UNICODE_TRANSLATION;
        if (ansi.size() > static_cast<std::size_t>(ULONG_MAX))
            return ERROR_INVALID_PARAMETER;
        return RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(ansi.data()),
                              static_cast<DWORD>(ansi.size()));
    }

    std::int32_t number = 0;
    if (!asNumber(value, number))
        return ERROR_INVALID_PARAMETER;
    const auto bits = static_cast<std::uint32_t>(number);
    const BYTE data[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
                          static_cast<BYTE>(bits >> 24)};
    return RegSetValueExA(key, name.c_str(), 0, REG_DWORD, data, sizeof data);
}

void WriteMachineValue(const std::string &subkey, const std::string &valueName, const RegistryValue &value,
                       std::int32_t type, HKEY root)
{
    std::string ansiSubkey;
    if (!toAnsi(subkey, ansiSubkey))
        return;
    HKEY key = nullptr;
    // A key that is missing or closed to this user is no error worth showing.
    if (RegOpenKeyExA(root, ansiSubkey.c_str(), 0, RunKeyAccess, &key) != ERROR_SUCCESS || key == nullptr)
        return;
    (void)SetRegistryValue(key, valueName, type, value);
    RegCloseKey(key);
}

void RegisterAutostart(const std::string &path)
{
    WriteMachineValue(RunSubkey, AutostartValueName, AutostartCommand(path), REG_SZ, HKEY_LOCAL_MACHINE);
}

void ClearAutostart()
{
    WriteMachineValue(RunSubkey, AutostartValueName, std::string(), REG_SZ, HKEY_LOCAL_MACHINE);
}

} // namespace modRegistry
