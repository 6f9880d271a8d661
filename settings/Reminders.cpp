/*
 * Stores reminders and snoozes as tab-separated text values, numbered from 1 under a Count key in
 * their own sections. valuesIn reads a section's raw values and writeValues writes them back; the
 * rest of the code edits the QStringList in between. fromText, toText and snoozeFrom handle single
 * values and skip those they cannot read. The functions ending in In work inside a caller's
 * transaction. set and appendWith run setIn inside MessageList::changeList so a message and its
 * reminder change together. acknowledge, snooze, endSnooze and setRotation open their own
 * SettingsStore::transact, and StoreView lets the readers run on the live store.
 */
#include "settings/Reminders.h"

#include "settings/StoredNumber.h"

#include <QTimeZone>

#include <algorithm>

namespace Reminders {

namespace {

const QChar Tab = QLatin1Char('\t');

QString utcText(const QDateTime &when)
{
    // Converting to UTC first means every stored time has the same form whatever the local zone.
    return when.toUTC().toString(Qt::ISODate);
}

std::optional<QDateTime> utcFrom(const QString &text)
{
    // Any offset is accepted and converted to UTC. An empty field does not parse, which is how an
    // unacknowledged entry reads.
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    return when.toUTC();
}

// The section as stored: every value in order, read or not.
QStringList valuesIn(const SettingsStore::Edit &edit, const QString &section = Keys::Reminders)
{
    // An absent or unparsable count reads 0, and the count is clamped to 0..2000.
    const int count = qBound(0, StoredNumber::toInt32(edit.value(section, Keys::Count).value_or(QString())).value_or(0),
                             10 * MaxKept);
    QStringList values;
    for (int k = 1; k <= count; ++k) {
        // Missing keys are skipped, so later values move up and the list can be shorter than the
        // count.
        if (const std::optional<QString> value = edit.value(section, Keys::entry(k)))
            values << *value;
    }
    return values;
}

void writeValues(SettingsStore::Edit &edit, const QStringList &values, const QString &section = Keys::Reminders)
{
    // An unchanged list writes nothing at all.
    const QStringList before = valuesIn(edit, section);
    if (before == values)
        return;
    // The old count is read before it is overwritten so the final loop knows how far stale keys
    // reach. Shrinking from 5 values to 3 removes keys 4 and 5.
    const int stored = StoredNumber::toInt32(edit.value(section, Keys::Count).value_or(QString())).value_or(0);
    if (values.isEmpty())
        edit.remove(section, Keys::Count);
    else
        edit.set(section, Keys::Count, QString::number(values.size()));
    for (int k = 1; k <= int(values.size()); ++k)
        edit.set(section, Keys::entry(k), values.at(k - 1));
    // No stale values beyond the count for a hand edit to wake up.
    for (int k = int(values.size()) + 1; k <= qBound(0, stored, 10 * MaxKept); ++k)
        edit.remove(section, Keys::entry(k));
}

std::optional<Snooze> snoozeFrom(const QString &text)
{
    // The value is split at the first tab only, so the message after it may hold more tabs. A
    // missing tab, a bad time or an empty message gives nothing.
    const qsizetype tab = text.indexOf(Tab);
    if (tab < 0)
        return std::nullopt;
    const std::optional<QDateTime> until = utcFrom(text.left(tab));
    if (!until || tab + 1 == text.size())
        return std::nullopt;
    return Snooze{*until, text.mid(tab + 1)};
}

// Inside a transaction: the message's snooze replaced by until, or gone for
// an invalid until. Snoozes of messages no longer in the list go too, and
// values that cannot be read stay.
void setSnoozeIn(SettingsStore::Edit &edit, const QString &message, const QDateTime &until)
{
    // The message list as this transaction's edit reads it.
    const QStringList items = MessageList::loadFrom(edit).items;
    QStringList values;
    for (const QString &value : valuesIn(edit, Keys::Snoozes)) {
        const std::optional<Snooze> s = snoozeFrom(value);
        // Keeps unreadable values and the snoozes of other messages still in the list. This
        // message's old snooze and the snoozes of messages gone from the list are dropped.
        if (!s || (s->message != message && items.contains(s->message)))
            values << value;
    }
    // An invalid until, as endSnooze passes, only removes. A new snooze goes at the end.
    if (until.isValid())
        values << utcText(until) + Tab + message;
    writeValues(edit, values, Keys::Snoozes);
}

// Drops the reminders of messages gone from the list, oldest first, while
// there are more than MaxKept; values that cannot be read are not touched.
void trim(QStringList &values, const QStringList &items)
{
    // Each pass removes the one reminder with the oldest setAt among those whose message is gone.
    // When none is left to remove it stops, even above MaxKept. With 202 values and 3 of them
    // orphaned, the two oldest orphans go.
    while (values.size() > MaxKept) {
        int oldest = -1;
        QDateTime oldestAt;
        for (int i = 0; i < int(values.size()); ++i) {
            const std::optional<Entry> e = fromText(values.at(i));
            if (!e || items.contains(e->message))
                continue;
            if (oldest < 0 || e->setAt < oldestAt) {
                oldest = i;
                oldestAt = e->setAt;
            }
        }
        if (oldest < 0)
            return;
        values.removeAt(oldest);
    }
}

// The index of the first readable value for message, or -1.
int indexOf(const QStringList &values, const QString &message)
{
    // Unreadable values are passed over, so the index is always one fromText can read.
    for (int i = 0; i < int(values.size()); ++i) {
        const std::optional<Entry> e = fromText(values.at(i));
        if (e && e->message == message)
            return i;
    }
    return -1;
}

// Removes every readable value for message but the one at keep.
void removeOthers(QStringList &values, const QString &message, int keep)
{
    // The loop walks backwards so removals do not shift indexes still to be visited. Because keep
    // comes from indexOf, it is the first match, so removals after it leave it valid.
    for (int i = int(values.size()) - 1; i >= 0; --i) {
        const std::optional<Entry> e = fromText(values.at(i));
        if (i != keep && e && e->message == message)
            values.removeAt(i);
    }
}

QDateTime wholeSecond(const QDateTime &when)
{
    // Milliseconds are dropped in UTC: 15:40:00.750 becomes 15:40:00.
    const QDateTime utc = when.toUTC();
    return utc.addMSecs(-(utc.time().msec()));
}

} // namespace

QString toText(const Entry &entry)
{
    // The message is the last field, so a tab inside it survives a round trip through fromText.
    return Reminder::normalForm(entry.rule) + Tab + utcText(entry.setAt) + Tab +
           (entry.acknowledged ? utcText(*entry.acknowledged) : QString()) + Tab + entry.message;
}

std::optional<Entry> fromText(const QString &text)
{
    const qsizetype first = text.indexOf(Tab);
    const qsizetype second = first < 0 ? -1 : text.indexOf(Tab, first + 1);
    // Only the first three tabs split the value; everything after the third is the message.
    const qsizetype third = second < 0 ? -1 : text.indexOf(Tab, second + 1);
    if (third < 0)
        return std::nullopt;
    const std::optional<Reminder::Rule> rule = Reminder::parse(text.left(first));
    const std::optional<QDateTime> setAt = utcFrom(text.mid(first + 1, second - first - 1));
    const QString acknowledged = text.mid(second + 1, third - second - 1);
    const std::optional<QDateTime> at = utcFrom(acknowledged);
    // Rejects an unreadable or off rule, an unreadable setAt, and an acknowledgement that is
    // present but does not parse. An empty acknowledgement field leaves acknowledged empty.
    if (!rule || rule->kind == Reminder::Kind::Off || !setAt || (!acknowledged.isEmpty() && !at))
        return std::nullopt;
    Entry entry;
    entry.rule = *rule;
    entry.setAt = *setAt;
    entry.acknowledged = at;
    entry.message = text.mid(third + 1);
    if (entry.message.isEmpty())
        return std::nullopt;
    return entry;
}

QList<Entry> loadFrom(const SettingsStore::Edit &edit)
{
    QList<Entry> entries;
    for (const QString &value : valuesIn(edit)) {
        if (const std::optional<Entry> e = fromText(value))
            entries << *e;
    }
    return entries;
}

namespace {

// The store as it is now, seen as a transaction would see it.
class StoreView : public SettingsStore::Edit
{
public:
    // Mirrors the load in MessageList: an absent key is nullopt, not a stored empty string.
    std::optional<QString> value(const QString &section, const QString &key) const override
    {
        if (!SettingsStore::isStored(section, key))
            return std::nullopt;
        return SettingsStore::Get(section, key, QString());
    }
    // Writes and removals do nothing, so the view only reads.
    void set(const QString &, const QString &, const QString &) override {}
    bool remove(const QString &, const QString &) override { return false; }
};

} // namespace

QList<Entry> load()
{
    return loadFrom(StoreView());
}

std::optional<Entry> find(const QList<Entry> &entries, const QString &message)
{
    // The first entry with this text wins, and identical messages share it.
    for (const Entry &e : entries) {
        if (e.message == message)
            return e;
    }
    return std::nullopt;
}

QList<Line> linesFor(const QStringList &items, const QList<Entry> &entries)
{
    QList<Line> lines;
    // Numbers follow list position from 1. Repeated texts each get a line holding the same entry.
    for (int i = 0; i < int(items.size()); ++i) {
        if (const std::optional<Entry> e = find(entries, items.at(i)))
            lines << Line{i + 1, *e};
    }
    return lines;
}

void setIn(SettingsStore::Edit &edit, const QString &message, const Reminder::Rule &rule, const QDateTime &setAt)
{
    QStringList values = valuesIn(edit);
    int at = indexOf(values, message);
    // Duplicates for message after the first are dropped. When at is -1 there are none to drop.
    removeOthers(values, message, at);
    if (rule.kind == Reminder::Kind::Off) {
        if (at >= 0)
            values.removeAt(at);
    } else {
        Entry entry;
        entry.rule = rule;
        // A fresh Entry, so any earlier acknowledgement is cleared. When an entry existed, the new
        // one takes its place in the order.
        entry.setAt = wholeSecond(setAt);
        entry.message = message;
        if (at >= 0)
            values[at] = toText(entry);
        else
            values << toText(entry);
    }
    // Trimmed against the list as this transaction reads it.
    trim(values, MessageList::loadFrom(edit).items);
    writeValues(edit, values);
}

void acknowledgeIn(SettingsStore::Edit &edit, const QString &message, const QDateTime &at)
{
    QStringList values = valuesIn(edit);
    const int i = indexOf(values, message);
    if (i < 0)
        return;
    removeOthers(values, message, i);
    // Safe to dereference because indexOf only returns indexes that fromText reads.
    Entry entry = *fromText(values.at(i));
    // Rounded up: an acknowledgement never falls before the moment it answers.
    QDateTime when = wholeSecond(at);
    // Example: an acknowledgement at 16:00:09.200 is stored as 16:00:10.
    if (when < at.toUTC())
        when = when.addSecs(1);
    entry.acknowledged = when;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // A once-rule is removed when Reminder::nextDue finds nothing for it as now acknowledged;
    // otherwise the updated entry stays in place.
    if (entry.rule.isOnce() && !Reminder::nextDue(entry.rule, entry.setAt, entry.acknowledged, when, zone))
        values.removeAt(i);
    else
        values[i] = toText(entry);
    writeValues(edit, values);
}

void carryIn(SettingsStore::Edit &edit, const QString &from, const QString &to)
{
    if (from == to)
        return;
    QStringList values = valuesIn(edit);
    const int i = indexOf(values, from);
    // Nothing moves when from has no reminder or to already has one, so to keeps its own. The
    // moved entry keeps its rule, setAt and acknowledgement.
    if (i < 0 || indexOf(values, to) >= 0)
        return;
    Entry entry = *fromText(values.at(i));
    entry.message = to;
    values[i] = toText(entry);
    writeValues(edit, values);
}

Result set(int number, const Reminder::Rule &rule, const QDateTime &now)
{
    Result result;
    std::optional<Entry> stored;
    const MessageList::Problem p =
        MessageList::changeList([&](SettingsStore::Edit &edit, const MessageList::Stored &list) {
            if (number < 1 || number > int(list.items.size())) {
                result.problem = Problem::NoMessage;
                // Changed only makes changeList refuse the write. The caller sees NoMessage
                // instead.
                return MessageList::Problem::Changed;
            }
            result.problem = Problem::None;
            setIn(edit, list.items.at(number - 1), rule, now);
            // Read back so the next due time matches what was stored. An off rule finds nothing,
            // and next stays empty.
            stored = find(loadFrom(edit), list.items.at(number - 1));
            return MessageList::Problem::None;
        });
    // Checked before p, which is Changed in this case.
    if (result.problem == Problem::NoMessage)
        return result;
    if (p != MessageList::Problem::None)
        return {Problem::Store, p, std::nullopt};
    if (stored)
        result.next = nextDue(*stored, now);
    return result;
}

Result appendWith(const QString &text, const Reminder::Rule &rule, const QDateTime &now, int *number)
{
    // The text is checked before the transaction opens.
    if (const MessageList::Problem p = MessageList::check(text); p != MessageList::Problem::None)
        return {Problem::Store, p, std::nullopt};
    std::optional<Entry> stored;
    int added = 0;
    const MessageList::Problem p =
        MessageList::changeList([&](SettingsStore::Edit &edit, const MessageList::Stored &list) {
            if (list.items.size() >= MessageList::MaxMessages)
                return MessageList::Problem::Full;
            const QStringList items = list.items + QStringList{text};
            // Only the count and the new key are written, and the new message is also made the one
            // on show.
            edit.set(MessageList::Keys::Messages, MessageList::Keys::Count, QString::number(items.size()));
            edit.set(MessageList::Keys::Messages, MessageList::Keys::message(int(items.size())), text);
            added = int(items.size());
            edit.set(MessageList::Keys::State, MessageList::Keys::MessageIndex, QString::number(added));
            setIn(edit, text, rule, now);
            stored = find(loadFrom(edit), text);
            return MessageList::Problem::None;
        });
    if (p != MessageList::Problem::None)
        return {Problem::Store, p, std::nullopt};
    // Filled in only when the write succeeded.
    if (number)
        *number = added;
    Result result;
    if (stored)
        result.next = nextDue(*stored, now);
    return result;
}

bool acknowledge(const QString &message, const QDateTime &at)
{
    // The change always writes, even when the message has no reminder. The result is true only on
    // Done.
    return SettingsStore::transact([&](SettingsStore::Edit &edit) {
               acknowledgeIn(edit, message, at);
               return true;
           }) == SettingsStore::Outcome::Done;
}

std::optional<QDateTime> nextDue(const Entry &entry, const QDateTime &now)
{
    const std::optional<QDateTime> due =
        Reminder::nextDue(entry.rule, entry.setAt, entry.acknowledged, now, QTimeZone::systemTimeZone());
    if (!due)
        return std::nullopt;
    // Worked out in the system time zone and returned as local time.
    return due->toLocalTime();
}

Rotation::Interval rotation()
{
    // Kept in the Messages section. An absent or unreadable value gives a default Interval.
    const QString text = SettingsStore::Get(MessageList::Keys::Messages, Keys::Rotation, QStringLiteral("off"));
    return Rotation::parse(text).value_or(Rotation::Interval{});
}

bool setRotation(Rotation::Interval interval)
{
    return SettingsStore::transact([interval](SettingsStore::Edit &edit) {
               // Off is stored by removing the key.
               if (interval.isOff())
                   edit.remove(MessageList::Keys::Messages, Keys::Rotation);
               else
                   edit.set(MessageList::Keys::Messages, Keys::Rotation, Rotation::normalForm(interval));
               return true;
           }) == SettingsStore::Outcome::Done;
}

QList<Snooze> snoozes()
{
    QList<Snooze> found;
    // Read from the live store, and unreadable snoozes are skipped.
    for (const QString &value : valuesIn(StoreView(), Keys::Snoozes)) {
        if (const std::optional<Snooze> s = snoozeFrom(value))
            found << *s;
    }
    return found;
}

bool snooze(const QString &message, const QDateTime &at, const QDateTime &until)
{
    return SettingsStore::transact([&](SettingsStore::Edit &edit) {
               // The acknowledgement and the snooze are written in the same transaction.
               acknowledgeIn(edit, message, at);
               setSnoozeIn(edit, message, until);
               return true;
           }) == SettingsStore::Outcome::Done;
}

bool endSnooze(const QString &message)
{
    return SettingsStore::transact([&](SettingsStore::Edit &edit) {
               // An invalid time makes setSnoozeIn only remove the snooze.
               setSnoozeIn(edit, message, QDateTime());
               return true;
           }) == SettingsStore::Outcome::Done;
}

QString isoWithOffset(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    // Giving the local offset explicitly makes the ISO text carry that offset.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace Reminders
