#include "settings/MessageList.h"

#include "settings/SettingsStore.h"
#include "settings/StoredNumber.h"

#include <optional>
#include <vector>

namespace MessageList {

namespace {

// The stored text of a message key, or nothing when the key is absent.
std::optional<QString> storedValue(const QString &key)
{
    if (!SettingsStore::isStored(Keys::Messages, key))
        return std::nullopt;
    return SettingsStore::Get(Keys::Messages, key, QString());
}

void restore(const QString &key, const std::optional<QString> &value)
{
    if (value)
        SettingsStore::Save(Keys::Messages, key, *value);
    else
        SettingsStore::Delete(Keys::Messages, key);
}

} // namespace

Stored load()
{
    // "-1", an absent count and a count that is not a number all mean that no
    // list was ever stored; a negative count is an empty list.
    const std::optional<qint32> count = StoredNumber::toInt32(SettingsStore::Get(Keys::Messages, Keys::Count, {}));
    Stored stored;
    stored.exists = count && *count != -1;
    stored.count = count.value_or(-1);
    for (int k = 1; k <= qBound(0, stored.count, MaxMessages); ++k)
        stored.items << SettingsStore::Get(Keys::Messages, Keys::message(k), QStringLiteral("Bericht"));
    return stored;
}

bool save(const QStringList &items)
{
    const int n = int(items.size());

    std::vector<std::optional<QString>> before;
    before.reserve(n + 1);
    before.push_back(storedValue(Keys::Count));
    for (int k = 1; k <= n; ++k)
        before.push_back(storedValue(Keys::message(k)));

    SettingsStore::Save(Keys::Messages, Keys::Count, QString::number(n));
    for (int k = 1; k <= n; ++k)
        SettingsStore::Save(Keys::Messages, Keys::message(k), items.at(k - 1));
    if (SettingsStore::sync())
        return true;

    restore(Keys::Count, before[0]);
    for (int k = 1; k <= n; ++k)
        restore(Keys::message(k), before[k]);
    return false;
}

bool forget()
{
    return SettingsStore::Delete(Keys::Messages, Keys::Count);
}

qint32 shownNumber()
{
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

QString describe(Problem problem)
{
    switch (problem) {
    case Problem::None:
        break;
    case Problem::Empty:
        return QStringLiteral("A message cannot be empty.");
    case Problem::LineBreak:
        return QStringLiteral("A message is one line: it cannot hold a line break.");
    case Problem::Full:
        return QStringLiteral("The note holds at most %1 messages. Remove one before adding another.").arg(MaxMessages);
    case Problem::NotSaved:
        return QStringLiteral("The messages could not be saved: %1 cannot be written.").arg(SettingsStore::fileName());
    }
    return QString();
}

Problem check(const QString &text)
{
    if (text.isEmpty())
        return Problem::Empty;
    // One message a line is how lists leave and enter the note.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029))
            return Problem::LineBreak;
    }
    return Problem::None;
}

void rereadStore()
{
    SettingsStore::refresh();
}

QStringList read()
{
    return load().items;
}

Added append(const QString &text)
{
    if (const Problem p = check(text); p != Problem::None)
        return {p, 0};
    QStringList items = read();
    if (items.size() >= MaxMessages)
        return {Problem::Full, 0};
    items << text;
    if (!save(items))
        return {Problem::NotSaved, 0};
    return {Problem::None, int(items.size())};
}

Problem replace(const QStringList &items)
{
    if (items.size() > MaxMessages)
        return Problem::Full;
    for (const QString &item : items) {
        if (const Problem p = check(item); p != Problem::None)
            return p;
    }
    return save(items) ? Problem::None : Problem::NotSaved;
}

bool storeShownNumber(int number)
{
    keepShownNumber(number);
    return SettingsStore::sync();
}

} // namespace MessageList
