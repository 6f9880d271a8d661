#pragma once

#include <QString>

#include <optional>
#include <string>

// A command-line argument as text: the bytes the terminal gave, read in the
// user's character set. Bytes that are not text in it are refused, never
// turned into replacement characters.
namespace ArgumentText {

// Read as UTF-8 in a UTF-8 locale and in the C locale (where a script or a
// cron job is mostly started, with UTF-8 text), else in the locale's
// character set.
std::optional<QString> decode(const std::string &bytes);

// Read in the named character set (as the locale names it).
std::optional<QString> decode(const std::string &bytes, const char *charset);

// The character set decode() reads in, to name it to the user.
QString charset();

} // namespace ArgumentText
