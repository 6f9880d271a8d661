#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <optional>

// A message's reminder: the rule people and scripts type, read into a value,
// written back in one normal form, and the moments at which it is due.
//
//   in 20m, in 2h, in 30s     once, that long after it was set
//   16:30                     once, at the first 16:30 after it was set
//   2026-12-24 09:00          once, at that moment
//   daily 09:00               every day
//   weekdays 09:00            Monday to Friday
//   weekly mon,thu 09:00      on those days (three letters or full names)
//   monthly 15 09:00          that day of every month; past a month's end, its last day
//   every 90m, every 2h       repeating, counted from when it was set
//   off                       no reminder
//
// Words are English and case-insensitive, blanks may be doubled, times are
// 24-hour (9:00 or 09:00). Spans take s, m, h or d (also "20 min", "2 hours";
// a bare number is minutes), from 1 second ("every": 5 seconds) to 366 days.
//
// Times of day are wall-clock times in the zone passed in, with WallClock's
// answer for days the clocks change (skipped: the first moment after the gap;
// shown twice: the first time). Spans ("in", "every") are real time and do not
// follow the clocks.
//
// Every function here is pure: the caller reads the clock and the time zone.
namespace Reminder {

enum class Kind {
    Off,
    After,    // in 20m
    AtTime,   // 16:30
    AtMoment, // 2026-12-24 09:00
    Daily,
    Weekdays,
    Weekly,
    Monthly,
    Every,
};

// The longest span of "in" and "every", in seconds, and the shortest of "every".
constexpr qint64 LongestSpan = 366 * 86400LL;
constexpr qint64 ShortestPeriod = 5;

// Days of the week as bits, Monday the lowest (Qt::DayOfWeek - 1).
using Days = quint8;
constexpr Days dayBit(Qt::DayOfWeek day)
{
    return Days(1u << (int(day) - 1));
}

// A kind and what it needs; the fields a kind does not use keep their
// defaults, so two rules that mean the same are equal.
struct Rule
{
    Kind kind = Kind::Off;
    qint64 seconds = 0; // After, Every
    QTime time;         // AtTime, AtMoment, Daily, Weekdays, Weekly, Monthly: whole minutes
    QDate date;         // AtMoment
    Days days = 0;      // Weekly: at least one
    int dayOfMonth = 0; // Monthly: 1 to 31

    // After, AtTime and AtMoment: due once.
    bool isOnce() const { return kind == Kind::After || kind == Kind::AtTime || kind == Kind::AtMoment; }

    bool operator==(const Rule &o) const
    {
        return kind == o.kind && seconds == o.seconds && time == o.time && date == o.date && days == o.days &&
               dayOfMonth == o.dayOfMonth;
    }
    bool operator!=(const Rule &o) const { return !(*this == o); }
};

// The rule text means, or nothing and in reason one line that says what is
// wrong, fit to show to the person who typed it ("unknown day 'mox'").
std::optional<Rule> parse(const QString &text, QString *reason = nullptr);

// The rule in lower case, days in week order, times as 09:00, a span in the
// largest unit that holds it whole: "weekly mon,thu 09:00", "in 20m",
// "every 90m", "2026-12-24 09:00", "off". parse(normalForm(r)) == r.
QString normalForm(const Rule &rule);

// When a reminder is due. Its times are those its rule gives after setAt (the
// moment it was set; a once-at-moment rule has its moment whatever setAt is,
// so a moment already past is due at once; "every" is due at setAt plus whole
// periods). It is due at the first of them after the last acknowledgement,
// stays due until it is acknowledged again, then moves on to the first time
// after that acknowledgement: a repeating rule left for days is due once, at
// its latest time, never in a burst. A once-rule is done when acknowledged at
// or after its time. An acknowledgement later than now (the clock was set
// back) still holds: nothing is due again before the first time after it.
// An invalid QDateTime as lastAcknowledged counts as none; an invalid setAt,
// now or zone gives nothing. Results are QDateTimes in zone.

// The time the reminder fell due and is waiting to be acknowledged: the
// latest of its times at or before now after lastAcknowledged. Nothing when
// none is waiting. A reminder is due now exactly when this gives a time: the
// "due since" to show when the note starts or the machine wakes.
std::optional<QDateTime> missed(const Rule &rule, const QDateTime &setAt,
                                const std::optional<QDateTime> &lastAcknowledged, const QDateTime &now,
                                const QTimeZone &zone);

// The moment to wake for: what missed() gives when the reminder is due now,
// else its next time after now. Nothing for off and for a once-rule that is
// done. So nextDue() <= now exactly when missed() gives a time, and then both
// are the same.
std::optional<QDateTime> nextDue(const Rule &rule, const QDateTime &setAt,
                                 const std::optional<QDateTime> &lastAcknowledged, const QDateTime &now,
                                 const QTimeZone &zone);

} // namespace Reminder
