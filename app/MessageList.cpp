/*
 * Reads, checks and saves the note's message list in the settings store's Messages section, which
 * holds a Count key and one key per message numbered from 1. read() clamps the count to the range
 * 0 to MaxMessages. append() and replace() validate with check() before writing the whole list
 * through frmEditMessages::storeList, and report a Problem value for the caller to describe.
 */
#include "app/MessageList.h"

#include "editor/frmEditMessages.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumber.h"

namespace MessageList {

namespace {
const QString Section = QStringLiteral("Messages");
} // namespace

QString describe(Problem problem)
{
    switch (problem) {
    // None has no sentence and gives an empty string.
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
    // As the note reads it: "-1", an absent count or one that is not a number
    // mean no list; a missing text reads "Bericht", as in the editor.
    const qint32 count =
        StoredNumber::toInt32(SettingsStore::Get(Section, QStringLiteral("Count"), QStringLiteral("-1"))).value_or(-1);
    QStringList items;
    // qBound turns a negative count, meaning no list, into zero keys read, and caps a larger count
    // at the first MaxMessages keys.
    for (int k = 1; k <= qBound(0, count, MaxMessages); ++k)
        items << SettingsStore::Get(Section, QString::number(k), QStringLiteral("Bericht"));
    return items;
}

Added append(const QString &text)
{
    if (const Problem p = check(text); p != Problem::None)
        return {p, 0};
    QStringList items = read();
    // A full list refuses the new message. On success the number returned is the new message's
    // 1-based position, for example 4 after appending to a list of three.
    if (items.size() >= MaxMessages)
        return {Problem::Full, 0};
    items << text;
    if (!frmEditMessages::storeList(items))
        return {Problem::NotSaved, 0};
    return {Problem::None, int(items.size())};
}

Problem replace(const QStringList &items)
{
    // The size and every item are checked before storeList is called, so a rejected list writes
    // nothing.
    if (items.size() > MaxMessages)
        return Problem::Full;
    for (const QString &item : items) {
        if (const Problem p = check(item); p != Problem::None)
            return p;
    }
    return frmEditMessages::storeList(items) ? Problem::None : Problem::NotSaved;
}

bool storeShownNumber(int number)
{
    SettingsStore::Save(QStringLiteral("State"), QStringLiteral("MessageIndex"), QString::number(number));
    // The result is what sync() reports.
    return SettingsStore::sync();
}

} // namespace MessageList
