#pragma once

#include "schedule/ReminderRule.h"
#include "schedule/Rotation.h"
#include "settings/MessageList.h"
#include "settings/SettingsStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The messages' reminders and the rotation as the settings store keeps them.
//
//   [Reminders]
//   Count=2
//   1=daily 09:00<TAB>2026-12-13T08:00:00Z<TAB><TAB>Water the plants
//   2=in 20m<TAB>2026-12-13T15:40:00Z<TAB>2026-12-13T16:00:10Z<TAB>Tea
//
// A reminder belongs to the message whose text is its message text, so it
// follows its message wherever the list moves it, whoever moved it (an older
// Notavo, a hand edit); identical messages share one. A value that cannot be
// read is left as it is. Every change is one transaction of the store.
namespace Reminders {

namespace Keys {
inline const QString Reminders = QStringLiteral("Reminders");
inline const QString Count = QStringLiteral("Count");
inline QString entry(int number)
{
    return QString::number(number);
}
// Repeating reminders put off by a snooze: Count, and "until<TAB>message".
inline const QString Snoozes = QStringLiteral("Snoozes");
// In [Messages]: "show the next message every ...", in its normal form.
inline const QString Rotation = QStringLiteral("Rotation");
} // namespace Keys

// Reminders of messages no longer in the list are kept (they come back
// with their message), up to this many reminders in all.
constexpr int MaxKept = 200;

struct Entry
{
    Reminder::Rule rule;
    QDateTime setAt;                       // UTC
    std::optional<QDateTime> acknowledged; // UTC
    QString message;

    bool operator==(const Entry &o) const
    {
        return rule == o.rule && setAt == o.setAt && acknowledged == o.acknowledged && message == o.message;
    }
};

// The stored text of an entry, and the entry a stored text holds (nothing
// when it cannot be read).
QString toText(const Entry &entry);
std::optional<Entry> fromText(const QString &text);

// The readable reminders as the store holds them now, in stored order.
QList<Entry> load();
// Read inside a transaction.
QList<Entry> loadFrom(const SettingsStore::Edit &edit);

// The reminder of a message with this text, if any.
std::optional<Entry> find(const QList<Entry> &entries, const QString &message);

// One reminder of the list as it is shown: the message's number (from 1),
// its text and its reminder.
struct Line
{
    int number = 0;
    Entry entry;
};
// The reminders of the messages in items, in message order.
QList<Line> linesFor(const QStringList &items, const QList<Entry> &entries);

// Inside a transaction: gives the message with this text the rule (set at
// setAt, not acknowledged) or, for off, none; unreadable values stay, and
// the reminders of messages gone from the list are trimmed to MaxKept,
// oldest first.
void setIn(SettingsStore::Edit &edit, const QString &message, const Reminder::Rule &rule, const QDateTime &setAt);
// Inside a transaction: the message's reminder now acknowledged at; a
// once-rule that this ends is removed.
void acknowledgeIn(SettingsStore::Edit &edit, const QString &message, const QDateTime &at);
// Inside a transaction: the reminder of from now belongs to to (an edited
// message), unless to already has one.
void carryIn(SettingsStore::Edit &edit, const QString &from, const QString &to);

enum class Problem {
    None,
    NoMessage, // no message with that number
    Store,     // the store refused; storeProblem says why
};

struct Result
{
    Problem problem = Problem::None;
    MessageList::Problem storeProblem = MessageList::Problem::None;
    std::optional<QDateTime> next; // in the local time zone; nothing for off
};

// Gives message number (from 1) the rule, set now, in one transaction.
Result set(int number, const Reminder::Rule &rule, const QDateTime &now);

// Appends text as the last message, shown, with the rule, in one transaction.
Result appendWith(const QString &text, const Reminder::Rule &rule, const QDateTime &now, int *number = nullptr);

// The message with this text acknowledged its reminder at.
bool acknowledge(const QString &message, const QDateTime &at);

// When the reminder is next due (or the time it fell due, when it waits),
// in the local time zone.
std::optional<QDateTime> nextDue(const Entry &entry, const QDateTime &now);

// A repeating reminder put off: its message comes back once at until while
// its rule goes on as before. Kept in the store, so a restart keeps it.
struct Snooze
{
    QDateTime until; // UTC
    QString message;
};
// The readable snoozes as the store holds them now.
QList<Snooze> snoozes();
// In one transaction: the message's reminder acknowledged at, and the
// message back at until.
bool snooze(const QString &message, const QDateTime &at, const QDateTime &until);
// The message's snooze is over (it came back): it is forgotten.
bool endSnooze(const QString &message);

// The rotation as stored; off when absent or unreadable.
Rotation::Interval rotation();
bool setRotation(Rotation::Interval interval);

// The local time as ISO 8601 with its offset: 2026-12-14T09:00:00+01:00.
QString isoWithOffset(const QDateTime &when);

} // namespace Reminders
