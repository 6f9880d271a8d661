// When a reminder rule is due.
#include "schedule/ReminderRule.h"
#include "schedule/WallClock.h"

#include <algorithm>

namespace Reminder {

namespace {

// Moments in milliseconds since the epoch.
using Ms = qint64;

// Every kind repeats within 31 days; past this a search has found nothing.
constexpr int DaysSearched = 400;

// Whether a wall-clock rule has a time on this day. AtTime counts every day because its one time
// is found by the same day search as Daily. For Monthly with day 31, the rule falls on the 30th in
// April and on the 28th or 29th in February.
bool fallsOn(const Rule &rule, QDate day)
{
    switch (rule.kind) {
    case Kind::AtTime:
    case Kind::Daily:
        return true;
    case Kind::Weekdays:
        return day.dayOfWeek() <= Qt::Friday;
    case Kind::Weekly:
        return rule.days & dayBit(Qt::DayOfWeek(day.dayOfWeek()));
    case Kind::Monthly:
        return day.day() == std::min(rule.dayOfMonth, day.daysInMonth());
    default:
        return false;
    }
}

Ms onDay(const Rule &rule, QDate day, const QTimeZone &zone)
{
    return WallClock::moment(day, rule.time, zone).toMSecsSinceEpoch();
}

QDate dateIn(Ms moment, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(moment, zone).date();
}

// Wall-clock rules: the first time strictly after a moment. The search starts
// a day early since a time in a gap moves forward onto the next wall-clock day.
std::optional<Ms> firstOnDaysAfter(const Rule &rule, Ms after, const QTimeZone &zone)
{
    QDate day = dateIn(after, zone).addDays(-1);
    for (int i = 0; i < DaysSearched; ++i, day = day.addDays(1)) {
        if (fallsOn(rule, day)) {
            const Ms m = onDay(rule, day, zone);
            if (m > after)
                return m;
        }
    }
    return std::nullopt;
}

std::optional<Ms> lastOnDaysUntil(const Rule &rule, Ms until, const QTimeZone &zone)
{
    // Walks back from the day after until's date. Each candidate is kept only if it is at or
    // before until, so starting late costs at most one extra step.
    QDate day = dateIn(until, zone).addDays(1);
    for (int i = 0; i < DaysSearched; ++i, day = day.addDays(-1)) {
        if (fallsOn(rule, day)) {
            const Ms m = onDay(rule, day, zone);
            if (m <= until)
                return m;
        }
    }
    return std::nullopt;
}

// A rule's times: all those after setAt, or for a once-at-moment its moment.
class Times
{
public:
    // Works out a once-rule's single time up front. After is setAt plus its span. AtMoment is its
    // date and time whatever setAt is. AtTime is the first such wall-clock time strictly after
    // setAt. once stays empty for repeating rules, and also when the day search finds nothing.
    Times(const Rule &rule, Ms setAt, const QTimeZone &zone) : rule(rule), setAt(setAt), zone(zone)
    {
        if (rule.kind == Kind::After)
            once = setAt + rule.seconds * 1000;
        else if (rule.kind == Kind::AtMoment)
            once = WallClock::moment(rule.date, rule.time, zone).toMSecsSinceEpoch();
        else if (rule.kind == Kind::AtTime)
            once = firstOnDaysAfter(rule, setAt, zone);
    }

    // The first time strictly after a moment; with none given, the first time.
    std::optional<Ms> firstAfter(std::optional<Ms> after) const
    {
        if (rule.isOnce())
            return once && (!after || *once > *after) ? once : std::nullopt;
        // Repeating times all lie after setAt, so an acknowledgement before setAt counts from
        // setAt.
        const Ms from = after ? std::max(*after, setAt) : setAt;
        if (rule.kind == Kind::Every) {
            const Ms period = rule.seconds * 1000;
            // Integer division counts the whole periods passed. With setAt 0, a period of 90000 ms
            // and from 200000, 200000/90000 is 2, so the next time is 270000. From exactly 180000
            // it also gives 270000, strictly after. From setAt itself it gives setAt plus one
            // period.
            return setAt + period * ((from - setAt) / period + 1);
        }
        return firstOnDaysAfter(rule, from, zone);
    }

    // The last time at or before a moment.
    std::optional<Ms> lastUntil(Ms until) const
    {
        if (rule.isOnce())
            return once && *once <= until ? once : std::nullopt;
        // setAt itself is never one of a repeating rule's times.
        if (until <= setAt)
            return std::nullopt;
        if (rule.kind == Kind::Every) {
            const Ms period = rule.seconds * 1000;
            const Ms periods = (until - setAt) / period;
            // With until 100000 past setAt and a period of 90000, one period has passed, giving
            // setAt plus 90000. Before the first full period there is none.
            return periods >= 1 ? std::optional<Ms>(setAt + period * periods) : std::nullopt;
        }
        return lastOnDaysUntil(rule, until, zone);
    }

private:
    // rule and zone are held by reference, so a Times must not outlive the arguments it was built
    // from, as in plan.
    const Rule &rule;
    const Ms setAt;
    const QTimeZone &zone;
    std::optional<Ms> once;
};

// A Rule need not come from parse, so a rule with nothing to be due is caught here. That covers
// off, a span outside 1 second to LongestSpan, and a kind lacking a valid date, time, day set or
// day of month.
bool usable(const Rule &rule)
{
    switch (rule.kind) {
    case Kind::Off:
        return false;
    case Kind::After:
    case Kind::Every:
        return rule.seconds > 0 && rule.seconds <= LongestSpan;
    case Kind::AtMoment:
        return rule.date.isValid() && rule.time.isValid();
    case Kind::Weekly:
        return rule.days != 0 && rule.time.isValid();
    case Kind::Monthly:
        return rule.dayOfMonth >= 1 && rule.dayOfMonth <= 31 && rule.time.isValid();
    default:
        return rule.time.isValid();
    }
}

struct Plan
{
    std::optional<Ms> missed;
    std::optional<Ms> next;
};

// Missed and next both come from one pass. It finds the first time after the last acknowledgement.
// If that time is at or before now, the reminder is waiting and both fields report the latest time
// up to now. Otherwise nothing is missed and that first time is next.
Plan plan(const Rule &rule, const QDateTime &setAt, const std::optional<QDateTime> &lastAcknowledged,
          const QDateTime &now, const QTimeZone &zone)
{
    if (!usable(rule) || !setAt.isValid() || !now.isValid() || !zone.isValid())
        return {};
    const Times times(rule, setAt.toMSecsSinceEpoch(), zone);
    std::optional<Ms> acknowledged;
    if (lastAcknowledged && lastAcknowledged->isValid())
        acknowledged = lastAcknowledged->toMSecsSinceEpoch();
    const Ms at = now.toMSecsSinceEpoch();
    const std::optional<Ms> waiting = times.firstAfter(acknowledged);
    if (waiting && *waiting <= at) {
        // Only the latest of the times left unacknowledged is shown.
        const std::optional<Ms> latest = times.lastUntil(at);
        // A daily 09:00 rule acknowledged Monday at 09:05, with now Thursday at 10:00, finds
        // Tuesday 09:00 waiting but reports Thursday 09:00 alone.
        return {latest, latest};
    }
    return {std::nullopt, waiting};
}

std::optional<QDateTime> inZone(std::optional<Ms> moment, const QTimeZone &zone)
{
    if (!moment)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*moment, zone);
}

} // namespace

// missed and nextDue share plan, so when a reminder is due they give the same moment.
std::optional<QDateTime> missed(const Rule &rule, const QDateTime &setAt,
                                const std::optional<QDateTime> &lastAcknowledged, const QDateTime &now,
                                const QTimeZone &zone)
{
    return inZone(plan(rule, setAt, lastAcknowledged, now, zone).missed, zone);
}

std::optional<QDateTime> nextDue(const Rule &rule, const QDateTime &setAt,
                                 const std::optional<QDateTime> &lastAcknowledged, const QDateTime &now,
                                 const QTimeZone &zone)
{
    return inZone(plan(rule, setAt, lastAcknowledged, now, zone).next, zone);
}

} // namespace Reminder
