/*
 * Keeps the note's message list and a few state values in the settings store as text. One reader,
 * listFrom, takes a lookup function, so the same parsing serves the live store (load) and an open
 * transaction (listIn, loadFrom). Every list change goes through changeList. Inside one
 * SettingsStore::transact it reads the list, runs the caller's change, reads the list again, and
 * lets the write go ahead only when the change returned None. A further callback, given a file
 * mode, keeps the replaced list among the earlier lists when it differs. append and replace check
 * their text before the transaction opens, and problemOf turns the store's outcome into a Problem.
 */
#include "settings/MessageList.h"

#include "settings/EarlierLists.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumber.h"

#include <QDir>
#include <QtDebug>

#include <functional>
#include <optional>
#include <utility>

namespace MessageList {

namespace {

using Value = std::function<std::optional<QString>(const QString &section, const QString &key)>;

// The list as value reads it. "-1", an absent count and a count that is not
// a number all mean that no list was ever stored; a negative count is an
// empty list.
Stored listFrom(const Value &value)
{
    const std::optional<qint32> count = StoredNumber::toInt32(value(Keys::Messages, Keys::Count).value_or(QString()));
    Stored stored;
    // A count that fails to parse and a stored "-1" both end with exists false and count -1 (next
    // line), so the two compare equal as Stored values.
    stored.exists = count && *count != -1;
    stored.count = count.value_or(-1);
    // The loop reads at most MaxMessages keys, while count keeps the stored value. A count of 150
    // reads keys 1 to 100, and counts of 0, -1 or -5 read none.
    for (int k = 1; k <= qBound(0, stored.count, MaxMessages); ++k)
        stored.items << value(Keys::Messages, Keys::message(k)).value_or(QStringLiteral("Bericht"));
    return stored;
}

// Parses the same way as load, but each key is looked up through the transaction's edit.
Stored listIn(const SettingsStore::Edit &edit)
{
    return listFrom([&edit](const QString &section, const QString &key) { return edit.value(section, key); });
}

// Writes the count and then keys 1 to n only. Shrinking a list of 5 to 3 leaves keys 4 and 5 in
// the file, unread because listFrom stops at the count.
void writeList(SettingsStore::Edit &edit, const QStringList &items)
{
    edit.set(Keys::Messages, Keys::Count, QString::number(items.size()));
    for (int k = 1; k <= int(items.size()); ++k)
        edit.set(Keys::Messages, Keys::message(k), items.at(k - 1));
}

// Refused maps to None here because changeList returns the change's own Problem for a refused
// transaction instead.
Problem problemOf(SettingsStore::Outcome outcome)
{
    switch (outcome) {
    case SettingsStore::Outcome::Done:
    case SettingsStore::Outcome::Refused:
        break;
    case SettingsStore::Outcome::Busy:
        return Problem::Busy;
    case SettingsStore::Outcome::Unusable:
        return Problem::Unusable;
    case SettingsStore::Outcome::TooLarge:
        return Problem::TooLarge;
    case SettingsStore::Outcome::Failed:
        return Problem::NotSaved;
    }
    return Problem::None;
}

// Turns an octal mode into Qt flags bit by bit, with each owner bit setting both the Owner and the
// User flag. For example, 0640 gives ReadOwner, ReadUser, WriteOwner, WriteUser and ReadGroup.
QFileDevice::Permissions permissionsOf(int mode)
{
    QFileDevice::Permissions p;
    const std::pair<int, QFileDevice::Permissions> bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {0040, QFileDevice::ReadGroup},
        {0020, QFileDevice::WriteGroup},
        {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther},
        {0002, QFileDevice::WriteOther},
        {0001, QFileDevice::ExeOther},
    };
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            p |= permission;
    }
    return p;
}

// The list a change replaced, kept to go back to. Never in the way of the
// change itself: a failure is said once.
void keepEarlier(const QStringList &items, int mode)
{
    // Static, so it holds for every call in the process.
    static bool told = false;
    QString why;
    // EarlierLists::keep is tried on every call. std::exchange returns the old value of told and
    // sets it, so only the first failure is warned about.
    if (!EarlierLists::keep(items, permissionsOf(mode), &why) && !std::exchange(told, true))
        qWarning("notavo: the list replaced could not be kept among the earlier lists: %s", qPrintable(why));
}

// The size is checked before any text, so a list over MaxMessages gets Full even if an item is
// empty. Otherwise the first failing item decides, in list order.
Problem checkAll(const QStringList &items)
{
    if (items.size() > MaxMessages)
        return Problem::Full;
    for (const QString &item : items) {
        if (const Problem p = check(item); p != Problem::None)
            return p;
    }
    return Problem::None;
}

} // namespace

Problem changeList(const std::function<Problem(SettingsStore::Edit &, const Stored &)> &change)
{
    Problem refused = Problem::None;
    Stored before;
    Stored after;
    const SettingsStore::Outcome outcome = SettingsStore::transact(
        [&](SettingsStore::Edit &edit) {
            // The list is read inside the transaction, so change sees it as the store holds it at
            // that moment.
            before = listIn(edit);
            refused = change(edit, before);
            after = listIn(edit);
            // Returning false stops the write. The transaction then reports Refused, and refused
            // carries the reason.
            return refused == Problem::None;
        },
        nullptr,
        [&](int mode) {
            // Only a list that existed and really changed is kept. Since Stored compares exists
            // and count as well as items, forgetting a stored list counts as a change.
            if (before.exists && before != after)
                keepEarlier(before.items, mode);
        });
    return outcome == SettingsStore::Outcome::Refused ? refused : problemOf(outcome);
}

Stored loadFrom(const SettingsStore::Edit &edit)
{
    return listIn(edit);
}

Stored load()
{
    // isStored lets an absent key become nullopt, so listFrom's defaults apply only to absent keys
    // and not to stored values.
    return listFrom([](const QString &section, const QString &key) -> std::optional<QString> {
        if (!SettingsStore::isStored(section, key))
            return std::nullopt;
        return SettingsStore::Get(section, key, QString());
    });
}

bool forget()
{
    bool stored = false;
    // Only the count is removed. The message keys stay, but without a count listFrom reads none of
    // them.
    const Problem p = changeList([&stored](SettingsStore::Edit &edit, const Stored &) {
        stored = edit.remove(Keys::Messages, Keys::Count);
        return Problem::None;
    });
    // True only when the transaction succeeded and a count was actually there to remove.
    return p == Problem::None && stored;
}

qint32 shownNumber()
{
    // The default is given as text, so an absent value and an unparsable value both end at 1.
    return StoredNumber::toInt32(SettingsStore::Get(Keys::State, Keys::MessageIndex, QStringLiteral("1"))).value_or(1);
}

void keepShownNumber(qint32 number)
{
    SettingsStore::Save(Keys::State, Keys::MessageIndex, QString::number(number));
}

qint16 windowState()
{
    return StoredNumber::toInt16(SettingsStore::Get(Keys::State, Keys::Window, QStringLiteral("0"))).value_or(0);
}

void keepWindowState(qint16 state)
{
    SettingsStore::Save(Keys::State, Keys::Window, QString::number(state));
}

// None falls through to an empty string. Busy, TooLarge and NotSaved name the settings file with
// native separators, and Unusable passes on the store's own problem text.
QString describe(Problem problem)
{
    switch (problem) {
    case Problem::None:
        break;
    case Problem::Empty:
        return QStringLiteral("A message cannot be empty.");
    case Problem::LineBreak:
        return QStringLiteral("A message is one line: it cannot hold a line break.");
    case Problem::TooLong:
        return QStringLiteral("A message holds at most %1 characters.").arg(MaxLength);
    case Problem::Full:
        return QStringLiteral("The note holds at most %1 messages. Remove one before adding another.").arg(MaxMessages);
    case Problem::Changed:
        return QStringLiteral("The stored messages were changed by another program meanwhile.");
    case Problem::Busy:
        return QStringLiteral("The messages were not changed: another program kept %1 busy. Try again.")
            .arg(QDir::toNativeSeparators(SettingsStore::fileName()));
    case Problem::Unusable:
        return QStringLiteral("The messages were not changed: %1").arg(SettingsStore::problem());
    case Problem::TooLarge:
        return QStringLiteral("The messages were not changed: %1 would grow beyond 4 MB.")
            .arg(QDir::toNativeSeparators(SettingsStore::fileName()));
    case Problem::NotSaved:
        return QStringLiteral("The messages could not be saved: %1 cannot be written.")
            .arg(QDir::toNativeSeparators(SettingsStore::fileName()));
    }
    return QString();
}

Problem check(const QString &text)
{
    // The empty test comes before the character loop.
    if (text.isEmpty())
        return Problem::Empty;
    // One message a line is how lists leave and enter the note.
    qsizetype characters = 0;
    for (const QChar c : text) {
        // These are line feed, carriage return, and the Unicode line and paragraph separators.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029))
            return Problem::LineBreak;
        // A surrogate pair counts as one character because its low half is skipped. 2000
        // characters outside the Basic Multilingual Plane are 4000 QChars and still pass.
        if (!c.isLowSurrogate())
            ++characters;
    }
    return characters > MaxLength ? Problem::TooLong : Problem::None;
}

bool rereadStore()
{
    return SettingsStore::refresh();
}

QStringList read()
{
    return load().items;
}

Added append(const QString &text, bool show)
{
    // Checked before anything else: the text may be huge.
    if (const Problem p = check(text); p != Problem::None)
        return {p, 0};
    int number = 0;
    const Problem p = changeList([&](SettingsStore::Edit &edit, const Stored &stored) {
        // The limit is checked against the list as stored now, not as the caller last read it.
        if (stored.items.size() >= MaxMessages)
            return Problem::Full;
        // The whole list is written again, with text as item n+1.
        writeList(edit, stored.items + QStringList{text});
        number = int(stored.items.size()) + 1;
        if (show)
            edit.set(Keys::State, Keys::MessageIndex, QString::number(number));
        return Problem::None;
    });
    // The number is reported only when the write succeeded; otherwise it is 0.
    return {p, p == Problem::None ? number : 0};
}

Problem replace(const QStringList &items, const Stored *expected,
                const std::function<void(SettingsStore::Edit &)> &alongside)
{
    // Checked before the store is touched.
    if (const Problem p = checkAll(items); p != Problem::None)
        return p;
    return changeList([&](SettingsStore::Edit &edit, const Stored &stored) {
        // The whole Stored is compared, count and exists included, so a count changed elsewhere
        // counts as Changed even when the items read the same.
        if (expected && stored != *expected)
            return Problem::Changed;
        writeList(edit, items);
        // Runs after the list is written, in the same transaction.
        if (alongside)
            alongside(edit);
        return Problem::None;
    });
}

bool storeShownNumber(int number)
{
    // Uses a plain transaction rather than changeList, so no earlier list is kept. The result is
    // true only on Done.
    return SettingsStore::transact([number](SettingsStore::Edit &edit) {
               edit.set(Keys::State, Keys::MessageIndex, QString::number(number));
               return true;
           }) == SettingsStore::Outcome::Done;
}

} // namespace MessageList
