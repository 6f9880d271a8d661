#pragma once

#include <QString>

#include <optional>

// "Show the next message every ...": how often the note steps on by itself,
// stored and typed as text: "15m", "1h", "30s", a bare number of minutes, or
// "off".
namespace Rotation {

constexpr qint32 ShortestSeconds = 5;
constexpr qint32 LongestSeconds = 24 * 3600;

struct Interval
{
    qint32 seconds = 0; // 0: off

    bool isOff() const { return seconds == 0; }
    bool operator==(const Interval &o) const { return seconds == o.seconds; }
    bool operator!=(const Interval &o) const { return !(*this == o); }
};

// The interval text means, from 5 seconds to 24 hours, or off; nothing and
// in reason one line fit to show when it means none.
std::optional<Interval> parse(const QString &text, QString *reason = nullptr);

// "off", or the span in the largest unit that holds it whole: "15m", "1h",
// "90s". parse(normalForm(i)) == i.
QString normalForm(Interval interval);

// The message to show next, counting from 1 as the note does: the one after
// index, the first after the last (or when index is out of range); 0 when
// there are none.
qint32 nextIndex(qint32 index, qint32 count);

} // namespace Rotation
