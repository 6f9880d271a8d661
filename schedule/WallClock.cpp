#include "schedule/WallClock.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace WallClock {

namespace {

constexpr qint64 Day = 24 * 3600 * 1000LL;

qint64 offsetAt(const QTimeZone &zone, qint64 utc)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC)) * 1000LL;
}

} // namespace

QDateTime moment(QDate date, QTime time, const QTimeZone &zone)
{
    if (!date.isValid() || !time.isValid() || !zone.isValid())
        return {};
    // The clock's reading as if it were UTC: the moment lies one of the
    // zone's offsets before it. The offsets in force a day either side cover
    // any one change of the clocks.
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    std::vector<qint64> offsets;
    for (const qint64 probe : {wall - Day, wall, wall + Day}) {
        const qint64 o = offsetAt(zone, probe);
        offsets.push_back(o);
        offsets.push_back(offsetAt(zone, wall - o));
    }
    std::optional<qint64> first;
    for (const qint64 o : offsets) {
        const qint64 utc = wall - o;
        if (offsetAt(zone, utc) == o && (!first || utc < *first))
            first = utc;
    }
    if (first)
        return QDateTime::fromMSecsSinceEpoch(*first, zone);

    // In a gap: the change of the clocks lies between the reading taken at
    // the larger offset and at the smaller one; find it by halving.
    const auto [smallest, largest] = std::minmax_element(offsets.begin(), offsets.end());
    qint64 before = wall - *largest;
    qint64 after = wall - *smallest;
    const qint64 offsetBefore = offsetAt(zone, before);
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        if (offsetAt(zone, middle) == offsetBefore)
            before = middle;
        else
            after = middle;
    }
    return QDateTime::fromMSecsSinceEpoch(after, zone);
}

} // namespace WallClock
