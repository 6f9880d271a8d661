/*
 * Reads and writes the rotation interval as text, keeping it within the allowed range, and steps a
 * message index that counts from 1.
 */
#include "schedule/Rotation.h"
#include "schedule/Duration.h"

namespace Rotation {

std::optional<Interval> parse(const QString &text, QString *reason)
{
    // simplified() lets text such as " Off " still match, giving the zero interval.
    if (text.simplified().compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return Interval{};
    const auto seconds = Duration::parse(text, reason);
    if (!seconds)
        return std::nullopt;
    if (*seconds < ShortestSeconds || *seconds > LongestSeconds) {
        if (reason)
            *reason = QStringLiteral("the next message comes every 5 seconds to 24 hours, or 'off'");
        return std::nullopt;
    }
    return Interval{qint32(*seconds)};
}

QString normalForm(Interval interval)
{
    return interval.isOff() ? QStringLiteral("off") : Duration::normalForm(interval.seconds);
}

qint32 nextIndex(qint32 index, qint32 count)
{
    if (count < 1)
        return 0;
    // With count 3: index 2 gives 3, index 3 gives 1, index 0 or 7 gives 1.
    return index >= 1 && index < count ? index + 1 : 1;
}

} // namespace Rotation
