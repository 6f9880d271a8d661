#pragma once

#include <QString>

#include <optional>

// Numbers in the store are decimal text. A value that is not a whole decimal
// number inside the type's range reads as no number at all, so callers fall
// back to their default instead of guessing.
namespace StoredNumber {

std::optional<qint32> toInt32(const QString &text);
std::optional<qint16> toInt16(const QString &text);

} // namespace StoredNumber
