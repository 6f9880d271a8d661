#include "settings/StoredNumber.h"

#include <limits>

namespace StoredNumber {

namespace {

// Blanks around the number are allowed, one sign, then decimal digits only.
std::optional<qint64> toInteger(const QString &text, qint64 lowest, qint64 highest)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (!t.isEmpty() && (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+'))) {
        negative = t.at(0) == QLatin1Char('-');
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    // Counted in the negative range, which reaches one further than the positive.
    const qint64 limit = negative ? lowest : -highest;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 - (c.unicode() - '0');
        if (value < limit)
            return std::nullopt;
    }
    return negative ? value : -value;
}

} // namespace

std::optional<qint32> toInt32(const QString &text)
{
    const auto v = toInteger(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return v ? std::optional<qint32>(qint32(*v)) : std::nullopt;
}

std::optional<qint16> toInt16(const QString &text)
{
    const auto v = toInteger(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    return v ? std::optional<qint16>(qint16(*v)) : std::nullopt;
}

} // namespace StoredNumber
