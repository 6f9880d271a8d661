// Reading and writing reminder rules as text.
#include "schedule/Duration.h"
#include "schedule/ReminderRule.h"

#include <QRegularExpression>
#include <QStringList>

namespace Reminder {

namespace {

// Three-letter names, which normalForm writes, and full names, which parse also accepts. Both are
// indexed Monday first, so index i is Qt::DayOfWeek i + 1.
const char *const DayNames[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
const char *const FullDayNames[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

// fail and fails set reason only when the caller asked for one. They differ only in what they
// return: fail suits rule readers and fails suits field readers.
std::optional<Rule> fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return std::nullopt;
}

bool fails(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

bool readTime(const QString &word, QTime *time, QString *reason)
{
    // One or two hour digits and exactly two minute digits, so "9:00" and "09:00" pass but "9:0"
    // does not. Seconds stay zero, so times are whole minutes as Rule needs.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(word);
    if (!m.hasMatch())
        return fails(reason, QStringLiteral("'%1' is not a time such as 09:00").arg(word));
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    if (hours > 23)
        return fails(reason, QStringLiteral("hours run to 23"));
    if (minutes > 59)
        return fails(reason, QStringLiteral("minutes run to 59"));
    *time = QTime(hours, minutes);
    return true;
}

bool isDate(const QString &word)
{
    // Only the shape is checked here. isDate picks the at-moment branch, and readDate then refuses
    // days that do not exist.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    return form.match(word).hasMatch();
}

bool readDate(const QString &word, QDate *date, QString *reason)
{
    // isDate has matched three dash-separated numbers before this runs, so parts has three
    // entries. A date such as 2026-02-30 is refused because QDate finds it invalid.
    const QStringList parts = word.split(QLatin1Char('-'));
    const QDate d(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt());
    if (!d.isValid())
        return fails(reason, QStringLiteral("there is no date %1").arg(word));
    *date = d;
    return true;
}

bool readDays(const QString &list, Days *days, QString *reason)
{
    Days found = 0;
    for (const QString &name : list.split(QLatin1Char(','))) {
        // An empty name comes from a leading, doubled or trailing comma, such as "mon,,thu".
        if (name.isEmpty())
            return fails(reason, QStringLiteral("a day is missing in '%1'").arg(list));
        Days bit = 0;
        // A day given twice, as in "mon,monday", sets the same bit once.
        for (int i = 0; i < 7; ++i) {
            if (name == QLatin1String(DayNames[i]) || name == QLatin1String(FullDayNames[i]))
                bit = dayBit(Qt::DayOfWeek(i + 1));
        }
        if (!bit)
            return fails(reason, QStringLiteral("unknown day '%1'").arg(name));
        found |= bit;
    }
    *days = found;
    return true;
}

// "in" and "every": the rest of the words are one span.
std::optional<Rule> readSpan(Kind kind, const QStringList &words, QString *reason)
{
    // words.mid(1) drops "in" or "every", so "in 2 hours" becomes "2 hours", which Duration parses
    // to 7200. Duration's reason reaches the caller unchanged.
    const auto seconds = Duration::parse(words.mid(1).join(QLatin1Char(' ')), reason);
    if (!seconds)
        return std::nullopt;
    // The upper bound is checked first, then Every's floor of 5 seconds, then the 1-second floor
    // that only a zero span for "in" reaches. So "every 3s" fails with the 5-second message and
    // "in 0m" with the 1-second one.
    if (*seconds > LongestSpan)
        return fail(reason, QStringLiteral("spans run to 366 days"));
    if (kind == Kind::Every && *seconds < ShortestPeriod)
        return fail(reason, QStringLiteral("'every' needs at least 5 seconds"));
    if (*seconds < 1)
        return fail(reason, QStringLiteral("'in' needs at least 1 second"));
    Rule rule;
    rule.kind = kind;
    rule.seconds = *seconds;
    return rule;
}

// A kind followed by exactly a time of day.
std::optional<Rule> readTimed(Kind kind, const QStringList &words, QString *reason)
{
    // words.at(0) is the kind's own word, echoed in the message.
    if (words.size() < 2)
        return fail(reason, QStringLiteral("'%1' needs a time such as 09:00").arg(words.at(0)));
    if (words.size() > 2)
        return fail(reason, QStringLiteral("'%1' after the time is not understood").arg(words.mid(2).join(' ')));
    Rule rule;
    rule.kind = kind;
    if (!readTime(words.at(1), &rule.time, reason))
        return std::nullopt;
    return rule;
}

// "16:30", "2026-12-24 09:00", either after an optional "at".
std::optional<Rule> readOnce(QStringList words, QString *reason)
{
    // words is taken by value so the leading "at" and the date can be removed. A bare "16:30"
    // arrives here because parse sends any first word starting with a digit.
    if (words.at(0) == QLatin1String("at"))
        words.removeFirst();
    if (words.isEmpty())
        return fail(reason, QStringLiteral("'at' needs a time such as 16:30 or 2026-12-24 09:00"));
    Rule rule;
    // A first word shaped like a date makes a one-off moment, and a time must follow it.
    if (isDate(words.at(0))) {
        rule.kind = Kind::AtMoment;
        if (!readDate(words.at(0), &rule.date, reason))
            return std::nullopt;
        words.removeFirst();
        if (words.isEmpty())
            return fail(reason, QStringLiteral("a time such as 09:00 is missing after the date"));
    } else {
        rule.kind = Kind::AtTime;
    }
    if (!readTime(words.at(0), &rule.time, reason))
        return std::nullopt;
    if (words.size() > 1)
        return fail(reason, QStringLiteral("'%1' after the time is not understood").arg(words.mid(1).join(' ')));
    return rule;
}

std::optional<Rule> readWeekly(const QStringList &words, QString *reason)
{
    if (words.size() < 3)
        return fail(reason, QStringLiteral("'weekly' needs days and a time, as in 'weekly mon,thu 09:00'"));
    Rule rule;
    rule.kind = Kind::Weekly;
    // "mon,thu" and "mon thu" alike.
    if (!readDays(words.mid(1, words.size() - 2).join(QLatin1Char(',')), &rule.days, reason))
        return std::nullopt;
    if (!readTime(words.last(), &rule.time, reason))
        return std::nullopt;
    return rule;
}

std::optional<Rule> readMonthly(const QStringList &words, QString *reason)
{
    if (words.size() != 3)
        return fail(reason, QStringLiteral("'monthly' needs a day and a time, as in 'monthly 15 09:00'"));
    static const QRegularExpression number(QStringLiteral("^\\d{1,2}$"));
    // The pattern refuses words such as "007", which toInt would read as 7. A word that toInt
    // cannot read becomes 0 and fails the range check.
    const int day = words.at(1).toInt();
    if (!number.match(words.at(1)).hasMatch() || day < 1 || day > 31)
        return fail(reason, QStringLiteral("days of the month run from 1 to 31"));
    Rule rule;
    rule.kind = Kind::Monthly;
    rule.dayOfMonth = day;
    if (!readTime(words.at(2), &rule.time, reason))
        return std::nullopt;
    return rule;
}

QString timeText(QTime time)
{
    // Two-digit hours, so a time typed as 9:00 is written 09:00.
    return time.toString(QStringLiteral("HH:mm"));
}

} // namespace

std::optional<Rule> parse(const QString &text, QString *reason)
{
    // Words are compared in lower case after blanks are folded. The blanks around commas are then
    // dropped, so "mon , thu" becomes the single word "mon,thu".
    QString t = text.simplified().toLower();
    static const QRegularExpression commas(QStringLiteral(" ?, ?"));
    t.replace(commas, QStringLiteral(","));
    if (t.isEmpty())
        return fail(reason, QStringLiteral("the rule is empty; 'off' means no reminder"));
    // t is not empty here, so the first word has at least one character and first.at(0) below is
    // in range.
    const QStringList words = t.split(QLatin1Char(' '));
    const QString &first = words.at(0);

    if (first == QLatin1String("off")) {
        if (words.size() > 1)
            return fail(reason, QStringLiteral("'%1' after 'off' is not understood").arg(words.mid(1).join(' ')));
        // A default Rule is off, with every other field at its default, so it equals any other
        // parsed "off".
        return Rule{};
    }
    if (first == QLatin1String("in"))
        return readSpan(Kind::After, words, reason);
    if (first == QLatin1String("every"))
        return readSpan(Kind::Every, words, reason);
    if (first == QLatin1String("daily"))
        return readTimed(Kind::Daily, words, reason);
    if (first == QLatin1String("weekdays"))
        return readTimed(Kind::Weekdays, words, reason);
    if (first == QLatin1String("weekly"))
        return readWeekly(words, reason);
    if (first == QLatin1String("monthly"))
        return readMonthly(words, reason);
    // Anything starting with a digit is tried as a time or a date.
    if (first == QLatin1String("at") || first.at(0).isDigit())
        return readOnce(words, reason);
    return fail(reason, QStringLiteral("unknown rule '%1': try 'in 20m', '16:30', 'daily 09:00' or 'off'").arg(first));
}

QString normalForm(const Rule &rule)
{
    // Off breaks out to the shared "off" after the switch; every other kind returns its own text.
    switch (rule.kind) {
    case Kind::Off:
        break;
    case Kind::After:
        return QStringLiteral("in ") + Duration::normalForm(rule.seconds);
    case Kind::Every:
        return QStringLiteral("every ") + Duration::normalForm(rule.seconds);
    case Kind::AtTime:
        return timeText(rule.time);
    case Kind::AtMoment:
        return rule.date.toString(QStringLiteral("yyyy-MM-dd ")) + timeText(rule.time);
    case Kind::Daily:
        return QStringLiteral("daily ") + timeText(rule.time);
    case Kind::Weekdays:
        return QStringLiteral("weekdays ") + timeText(rule.time);
    case Kind::Weekly: {
        QStringList names;
        // Days are written Monday first in three letters, so "weekly thu,monday 9:00" comes back
        // as "weekly mon,thu 09:00".
        for (int i = 0; i < 7; ++i) {
            if (rule.days & dayBit(Qt::DayOfWeek(i + 1)))
                names << QLatin1String(DayNames[i]);
        }
        return QStringLiteral("weekly ") + names.join(QLatin1Char(',')) + QLatin1Char(' ') + timeText(rule.time);
    }
    case Kind::Monthly:
        // A day of 31 is written as 31; falling back to a shorter month's last day happens only in
        // the due-time search.
        return QStringLiteral("monthly %1 ").arg(rule.dayOfMonth) + timeText(rule.time);
    }
    return QStringLiteral("off");
}

} // namespace Reminder
