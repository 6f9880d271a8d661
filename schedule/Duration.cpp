/*
 * Reads a span typed as a number and a unit into seconds, and writes seconds back in the largest
 * unit that divides them. parse folds blanks and case, matches one number of up to nine digits
 * with an optional blank before the unit word, then looks that word up in unitSeconds. normalForm
 * walks Units from days down and takes the first that divides the span exactly.
 */
#include "schedule/Duration.h"

#include <QRegularExpression>

namespace Duration {

namespace {

struct Unit
{
    const char *name;
    qint64 seconds;
};

// Largest first, for the normal form.
constexpr Unit Units[] = {{"d", 86400}, {"h", 3600}, {"m", 60}, {"s", 1}};

std::optional<qint64> unitSeconds(const QString &word)
{
    static const QStringList days{"d", "day", "days"};
    static const QStringList hours{"h", "hr", "hrs", "hour", "hours"};
    // The empty word is in this list, so a bare number such as "20" is twenty minutes.
    static const QStringList minutes{"", "m", "min", "mins", "minute", "minutes"};
    static const QStringList seconds{"s", "sec", "secs", "second", "seconds"};
    if (days.contains(word))
        return 86400;
    if (hours.contains(word))
        return 3600;
    if (minutes.contains(word))
        return 60;
    if (seconds.contains(word))
        return 1;
    return std::nullopt;
}

} // namespace

std::optional<qint64> parse(const QString &text, QString *reason)
{
    const QString t = text.simplified().toLower();
    // Nine digits at most: a larger number is out of every caller's bounds
    // and must not overflow on the way there.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9}) ?([a-z]*)$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) {
        if (reason)
            *reason = t.isEmpty() ? QStringLiteral("a time span is missing, such as 20m, 2h or 30s")
                                  : QStringLiteral("'%1' is not a time span such as 20m, 2h or 30s").arg(t);
        return std::nullopt;
    }
    const auto unit = unitSeconds(m.captured(2));
    if (!unit) {
        if (reason)
            *reason = QStringLiteral("unknown unit '%1': use s, m, h or d").arg(m.captured(2));
        return std::nullopt;
    }
    // At most 999999999 times 86400, about 8.64e13, which qint64 holds with room to spare.
    return m.captured(1).toLongLong() * *unit;
}

QString normalForm(qint64 seconds)
{
    for (const Unit &u : Units) {
        // For 5400 seconds there are no whole days or hours, but 90 whole minutes, so "90m". Zero
        // never matches any unit and falls through to "0s".
        if (seconds != 0 && seconds % u.seconds == 0)
            return QString::number(seconds / u.seconds) + QLatin1String(u.name);
    }
    return QStringLiteral("0s");
}

} // namespace Duration
